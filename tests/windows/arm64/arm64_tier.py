#!/usr/bin/env python3
"""The ARM64 tier: the ARM64 launcher started under Debian's arm64 Wine (an
arm64 Debian root run through qemu-aarch64 user emulation, made by
scripts/enable-wine-arm64.sh), on the ARM64 stand-in JVM, one table of cases;
then the ARM64 setup tool's install and uninstall round trip, which loads the
ARM64 extension into it and registers it, with the extension's classic handler
and Windows 11 command picked in between as Explorer picks them
(explorer_drive.exe), starting the recorder registered in the launcher's place.

    arm64_tier.py --arm64-build DIR --x64-build DIR

Exit status 0 when every case passes, 1 otherwise, 77 (skipped, with one line
saying why) when the arm64 Wine is not there.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

ROOT = os.environ.get("VARKEL_ARM64_ROOT", "/var/cache/varkel/arm64-root")
SKIP = 77
HAND_OVER_WAIT_S = 120

# (case, the Java home's libraries: folder -> which stand-in, builds beside
#  the launcher, the arguments, what must happen)
CASES = [
    ("arm64 java", {"server": "arm64"}, [], ["a", "b c", "\u00e9"], "runs"),
    ("x64 library passed over", {"client": "x64", "server": "arm64"}, [], ["x"], "runs"),
    ("only an x64 java", {"server": "x64"}, ["Varkel-64.exe"], ["a", "b c"], "hands over"),
]
MAIN_RESULT = 7
HANDLER_KEY = "HKCU\\Software\\Classes\\*\\shellex\\ContextMenuHandlers\\Varkel"
CLSID_KEY = "HKCU\\Software\\Classes\\CLSID\\{3F2B9C14-7A6D-4E05-B1C8-59D2E0A7F613}\\InprocServer32"
LAUNCHER_KEY = "HKCU\\Software\\Orvane\\Varkel"


def windows_path(path):
    """The path inside the root as the arm64 Wine sees it (Z: is the root's /)."""
    return "Z:" + path[len(ROOT):].replace("/", "\\")


def run_in_root(program, arguments, environment):
    command = ["chroot", ROOT, "/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "HOME=/root", "LANG=C.UTF-8",
               "WINEPREFIX=/varkel/prefix",
               "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"]
    command += ["%s=%s" % item for item in environment.items()]
    command += ["/usr/lib/wine/wine64", program] + arguments
    return subprocess.run(command, check=False, capture_output=True, timeout=600).returncode


def registry_value(key, name):
    """A value's data as reg.exe of the arm64 Wine shows it, or None."""
    command = ["chroot", ROOT, "/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "HOME=/root", "WINEPREFIX=/varkel/prefix",
               "WINEDEBUG=-all", "/usr/lib/wine/wine64", "reg", "query", key] + (["/v", name] if name else ["/ve"])
    run = subprocess.run(command, check=False, capture_output=True, timeout=600)
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        fields = line.split(None, 2)
        if run.returncode == 0 and len(fields) == 3 and fields[1].startswith("REG_"):
            return fields[2]
    return None


def recorded_line(recorded):
    """The command line the recorder wrote (it starts detached: waits for it a while), or None."""
    deadline = time.time() + HAND_OVER_WAIT_S
    while not os.path.exists(recorded) and time.time() < deadline:
        time.sleep(1)
    try:
        with open(recorded, "rb") as f:
            return f.read().decode("utf-16-le")
    except OSError:
        return None


def check_pick(folder, kind, extension, problems):
    """Picks the command for one file through the handler or the command; the recorder must get it."""
    recorded = os.path.join(folder, "recorded-%s.txt" % kind)
    selected = os.path.join(folder, "r\u00e9seau log.txt")
    with open(selected, "w") as f:
        f.write("a log\n")
    code = run_in_root(windows_path(os.path.join(folder, "explorer_drive.exe")),
                       [kind, windows_path(extension), windows_path(selected)],
                       {"VARKEL_RECORDER_OUTPUT": windows_path(recorded)})
    line = recorded_line(recorded) if code == 0 else None
    wanted = '"%s" "%s" ' % (windows_path(os.path.join(folder, "Varkel.exe")), windows_path(selected))
    if code != 0 or line != wanted:
        problems.append("%s: the pick ended with %d and started %r, expected 0 and %r" % (kind, code, line, wanted))


def check_setup_round_trip(setup, extension, recorder, driver):
    folder = os.path.join(ROOT, "varkel", "tier", "setup")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for built in (setup, extension, driver):
        shutil.copy(built, folder)
    shutil.copy(recorder, os.path.join(folder, "Varkel.exe"))
    tool = windows_path(os.path.join(folder, "QuellisSetup.exe"))
    command = windows_path(os.path.join(folder, "Varkel.exe"))
    problems = []
    code = run_in_root(tool, ["/silent", "/install", command], {})
    installed = (registry_value(CLSID_KEY, None), registry_value(HANDLER_KEY, None), registry_value(LAUNCHER_KEY, "Command"))
    wanted = (windows_path(os.path.join(folder, "Quellis64.dll")), "{3F2B9C14-7A6D-4E05-B1C8-59D2E0A7F613}", command)
    if code != 0 or installed != wanted:
        problems.append("/install ended with %d and registered %r, expected 0 and %r" % (code, installed, wanted))
    for kind in ("classic", "command"):
        check_pick(folder, kind, os.path.join(folder, "Quellis64.dll"), problems)
    code = run_in_root(tool, ["/silent", "/uninstall"], {})
    left = (registry_value(CLSID_KEY, None), registry_value(HANDLER_KEY, None), registry_value(LAUNCHER_KEY, "Command"))
    if code != 0 or left != (None, None, None):
        problems.append("/uninstall ended with %d and left %r" % (code, left))
    for problem in problems:
        print("extension and setup tool: " + problem)
    print("extension and setup tool: %s" % ("FAILED" if problems else "passed"))
    return not problems


def record_lines(path):
    try:
        with open(path, encoding="latin-1") as f:
            return [line.rstrip("\n").split(" ") for line in f]
    except OSError:
        return []


def unescaped(field):
    return field.encode("latin-1").decode("unicode_escape")


def lay_out(case_dir, libraries, builds, standins, recorder, launcher):
    shutil.rmtree(case_dir, ignore_errors=True)
    app = os.path.join(case_dir, "app")
    os.makedirs(os.path.join(app, "lib"))
    shutil.copy(launcher, app)
    for build in builds:
        shutil.copy(recorder, os.path.join(app, build))
    java = os.path.join(case_dir, "java")
    for folder, machine in libraries.items():
        os.makedirs(os.path.join(java, "bin", folder))
        shutil.copy(standins[machine], os.path.join(java, "bin", folder, "jvm.dll"))
    with open(os.path.join(app, "startup.conf"), "w") as f:
        f.write("JAVA_PATH=%s\nSPLASH_SCREEN=0\n" % windows_path(java))
    return app


def check_case(name, libraries, builds, arguments, expected, files):
    case_dir = os.path.join(ROOT, "varkel", "tier", name.replace(" ", "-"))
    app = lay_out(case_dir, libraries, builds, *files)
    record = os.path.join(case_dir, "record.txt")
    recorded = os.path.join(case_dir, "handover.txt")
    environment = {"VARKEL_STANDIN_RECORD": windows_path(record), "VARKEL_STANDIN_MAIN_RESULT": str(MAIN_RESULT),
                   "VARKEL_RECORDER_OUTPUT": windows_path(recorded)}
    code = run_in_root(windows_path(os.path.join(app, "Varkel-arm64.exe")), arguments, environment)
    lines = record_lines(record)
    problems = []
    if expected == "runs":
        if code != MAIN_RESULT:
            problems.append("exit code %d, expected mainVK's %d" % (code, MAIN_RESULT))
        given = [unescaped(line[1]) for line in lines if line[0] == "arg"]
        if given != arguments:
            problems.append("mainVK received %r, expected %r" % (given, arguments))
        modules = [unescaped(line[1]) for line in lines if line[0] == "module"]
        if len(modules) != 1 or not modules[0].lower().endswith("\\bin\\server\\jvm.dll"):
            problems.append("the JVM loaded: %r, expected the ARM64 server library" % modules)
    else:
        if code != 0:
            problems.append("exit code %d, expected 0 after the hand-over" % code)
        if lines:
            problems.append("a JVM was loaded before the hand-over: %r" % lines[:3])
        line = recorded_line(recorded)
        wanted = '\\%s" %s' % (builds[0], subprocess.list2cmdline(arguments))
        if line is None or not line.startswith('"') or not line.endswith(wanted):
            problems.append("the build handed over to was started with %r, expected ...%r" % (line, wanted))
    for problem in problems:
        print("%s: %s" % (name, problem))
    print("%s: %s" % (name, "FAILED" if problems else "passed"))
    return not problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--arm64-build", required=True)
    parser.add_argument("--x64-build", required=True)
    args = parser.parse_args()
    if not os.path.exists(os.path.join(ROOT, ".varkel-ready")):
        reason = os.environ.get("VARKEL_WINE_ARM64_UNAVAILABLE", "no arm64 Wine root at %s "
                                "(scripts/enable-wine-arm64.sh makes it)" % ROOT)
        print("arm64 tier skipped: " + reason)
        return SKIP
    standins = {"arm64": os.path.join(args.arm64_build, "tests/windows/arm64/jvm.dll"),
                "x64": os.path.join(args.x64_build, "tests/windows/launcher/jvm.dll")}
    files = (standins, os.path.join(args.arm64_build, "tests/windows/arm64/quellis_recorder.exe"),
             os.path.join(args.arm64_build, "VKJavaLauncher/Varkel-arm64.exe"))
    results = [check_case(*case, files) for case in CASES]
    results.append(check_setup_round_trip(os.path.join(args.arm64_build, "QuellisSetup/QuellisSetup.exe"),
                                          os.path.join(args.arm64_build, "Quellis/Quellis64.dll"), files[1],
                                          os.path.join(args.arm64_build, "tests/windows/arm64/explorer_drive.exe")))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
