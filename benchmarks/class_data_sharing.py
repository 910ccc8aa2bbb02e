"""CLASS_DATA_SHARING=1 on the real HotSpot, natively: a generated program of
several thousand classes (its own, in a jar behind class folders that do not
exist, as in the launcher's default class path, and Swing's) started through
the launcher's hosting code (the JVM tests' one-start mode: planClassDataSharing
and runJavaProgram over dlopen) with its application archive and without the
key, in interleaved pairs; and the one start that writes the archive, against
a start without the key."""

import os
import shutil
import statistics
import subprocess
import tempfile
import time

PROGRAM_CLASSES = 3500
PAIRS = 25
DUMP_RUNS = 5
RATIO_GOAL = 0.8
PACKAGE = "com.orvane.varkel"

MAIN_CLASS = """package %(package)s;

public final class Varkel {
    private Varkel() {}

    public static int mainVK(String[] args) throws Exception {
        long sum = 0;
        for (int i = 0; i < %(count)d; ++i)
            sum += (Integer) Class.forName("%(package)s.gen.Part" + i).getMethod("work", int.class).invoke(null, i);
        javax.swing.JPanel panel = new javax.swing.JPanel(new java.awt.BorderLayout());
        javax.swing.JTable table = new javax.swing.JTable(new javax.swing.table.DefaultTableModel(20, 4));
        panel.add(new javax.swing.JScrollPane(table), java.awt.BorderLayout.CENTER);
        panel.add(new javax.swing.JTree(), java.awt.BorderLayout.WEST);
        panel.add(new javax.swing.JTextArea("log"), java.awt.BorderLayout.SOUTH);
        panel.add(new javax.swing.JToolBar(), java.awt.BorderLayout.NORTH);
        return sum == 0 ? 1 : 0;
    }
}
"""

PART_CLASS = """package %(package)s.gen;

public final class Part%(index)d implements java.util.function.IntUnaryOperator {
    private final java.util.List<String> names = new java.util.ArrayList<>();

    public static int work(int seed) {
        Part%(index)d part = new Part%(index)d();
        for (int i = 0; i < 3; ++i) part.names.add("part-" + seed + "-" + i);
        return part.applyAsInt(seed) + part.names.size();
    }

    @Override
    public int applyAsInt(int value) {
        StringBuilder text = new StringBuilder();
        for (String name : names) text.append(name.toUpperCase()).append(';');
        return text.length() + (value %% 7 == 0 ? 1 : 2);
    }
}
"""


def build_program(folder, javac, jar):
    """The program's jar (built once per folder)."""
    program = os.path.join(folder, "install", "jar", "varkel.jar")
    if os.path.exists(program):
        return program
    src, classes = os.path.join(folder, "src"), os.path.join(folder, "classes")
    os.makedirs(os.path.join(src, "gen"), exist_ok=True)
    os.makedirs(classes, exist_ok=True)
    values = {"package": PACKAGE, "count": PROGRAM_CLASSES}
    with open(os.path.join(src, "Varkel.java"), "w") as f:
        f.write(MAIN_CLASS % values)
    for index in range(PROGRAM_CLASSES):
        with open(os.path.join(src, "gen", "Part%d.java" % index), "w") as f:
            f.write(PART_CLASS % dict(values, index=index))
    sources = os.path.join(folder, "sources.txt")
    with open(sources, "w") as f:
        for root, _, files in os.walk(src):
            f.writelines(os.path.join(root, name) + "\n" for name in files)
    subprocess.run([javac, "-J-Xmx1g", "-d", classes, "@" + sources], check=True)
    os.makedirs(os.path.dirname(program), exist_ok=True)
    subprocess.run([jar, "cf", program, "-C", classes, "."], check=True)
    return program


def one_start(host, env):
    started = time.perf_counter()
    code = subprocess.run([host, "--one-start"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    elapsed = (time.perf_counter() - started) * 1000
    if code != 0:
        raise RuntimeError("a start of the benchmark program ended with %d" % code)
    return elapsed


def measure(build, libjvm, javac, jar):
    host = os.path.join(build, "tests", "jvm", "jvm_class_data_sharing_tests")
    folder = os.path.join(build, "benchmark-class-data-sharing")
    program = build_program(folder, javac, jar)
    install = os.path.join(folder, "install")
    class_path = ":".join([os.path.join(install, "classes"), os.path.join(install, "parsers", "classes"),
                           os.path.join(install, "managers", "classes"), program])
    scratch = tempfile.mkdtemp(prefix="varkel-cds-benchmark-")
    base_env = dict(os.environ, VK_CDS_INSTALL=install, VK_CDS_JVM=libjvm, VK_CDS_CLASSPATH=class_path,
                    VK_CDS_CONTROL="", VK_CDS_OPTIONS=os.path.join(scratch, "options.txt"))
    try:
        without = dict(base_env, VK_CDS_KEY="0", VK_CDS_APPDATA=os.path.join(scratch, "unused"))
        dumps, plain = [], []
        for run in range(DUMP_RUNS):
            appdata = os.path.join(scratch, "dump-%d" % run)
            os.makedirs(appdata)
            plain.append(one_start(host, without))
            dumps.append(one_start(host, dict(base_env, VK_CDS_KEY="1", VK_CDS_APPDATA=appdata)))
        archived_env = dict(base_env, VK_CDS_KEY="1", VK_CDS_APPDATA=os.path.join(scratch, "dump-0"))
        one_start(host, archived_env)  # takes the dump into use
        archive = [name for name in os.listdir(os.path.join(scratch, "dump-0", "Varkel", "cds")) if name.endswith(".jsa")]
        if not archive:
            raise RuntimeError("no archive was taken into use")
        size = os.path.getsize(os.path.join(scratch, "dump-0", "Varkel", "cds", archive[0]))
        with_archive, without_key = [], []
        for _ in range(PAIRS):
            with_archive.append(one_start(host, archived_env))
            without_key.append(one_start(host, without))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return {"with": with_archive, "without": without_key, "dump": dumps, "plain": plain, "size": size}


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def lines(result):
    with_ms, without_ms = statistics.median(result["with"]), statistics.median(result["without"])
    dump_ms, plain_ms = statistics.median(result["dump"]), statistics.median(result["plain"])
    ratio = with_ms / without_ms
    return [
        "",
        "`CLASS_DATA_SHARING=1` on the real HotSpot (natively, %s): a program of %s classes of its own in a jar "
        "behind three class folders that do not exist, plus Swing's, started through the launcher's hosting code "
        "(`planClassDataSharing`, `runJavaProgram`) in a process of its own per start; %d interleaved pairs, goal: "
        "with the archive at most %.2f of the start without the key:" % (
            "Debian's OpenJDK", "{:,}".format(PROGRAM_CLASSES), PAIRS, RATIO_GOAL),
        "",
        "| start | median | quartiles | ÷ without the key |",
        "|---|---|---|---|",
        "| with the application archive (`-XX:SharedArchiveFile`) | %.0f ms | %.0f–%.0f ms | **%.2f** (goal ≤ %.2f, %s) |"
        % ((with_ms,) + quartiles(result["with"]) + (ratio, RATIO_GOAL, "met" if ratio <= RATIO_GOAL else "**missed**")),
        "| without the key (the JDK's base archive only) | %.0f ms | %.0f–%.0f ms | 1.00 |"
        % ((without_ms,) + quartiles(result["without"])),
        "| the one start that writes the archive (`-XX:ArchiveClassesAtExit`, %d runs) | %.0f ms | %.0f–%.0f ms | "
        "%.2f of the %d starts without the key taken in turn with it (%.0f ms) |"
        % ((DUMP_RUNS, dump_ms) + quartiles(result["dump"]) + (dump_ms / plain_ms, DUMP_RUNS, plain_ms)),
        "",
        "The start that writes the archive costs %.0f ms once (a %.1f MB archive); every later start of the same "
        "runtime and program is the first row." % (dump_ms - plain_ms, result["size"] / 1e6),
    ]
