// CLASS_DATA_SHARING=1 against the real HotSpot: the launcher's plan and its
// hosting code (runJavaProgram), one start per child process (this program
// run with --one-start), over the real file system (the fake platform's
// realFiles: "\" read as "/", so the Windows paths the launcher builds land
// in the test's folder, where HotSpot writes and reads the archives).
//
// One table: each row is a sequence of starts of one installation, with the
// situation the row sets up between them, and for each start the archive
// option expected and its exit code, which must be the program's own.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "class_data_sharing.h"
#include "command_line.h"
#include "fake_platform.h"
#include "java_program.h"
#include "jvm_options.h"
#include "text.h"

extern char** environ;

using namespace varkel;
namespace fs = std::filesystem;

namespace {

std::string slashed(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// ---- One start, in the child ------------------------------------------------------------------
// VK_CDS_INSTALL, _APPDATA, _JVM, _KEY, _CLASSPATH (":"-joined, as the JVM here
// splits it), _CONTROL (the test program's properties, after the plan: they
// are no part of what an archive is made for), _OPTIONS (where the options go).
int oneStart() {
    fake::reset();
    fake::Machine& m = fake::machine();
    m.realFiles = true;
    m.loadLibraryHook = [](const WideString& path) -> fake::ModuleHandle {
        return dlopen(fake::real::path(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    };
    m.findFunctionHook = [](fake::ModuleHandle module, const char* name) { return dlsym(module, name); };
    m.environment[u"LOCALAPPDATA"] = fromUtf8(environmentText("VK_CDS_APPDATA"));

    LaunchContext ctx;
    ctx.exeDirectory = fromUtf8(environmentText("VK_CDS_INSTALL"));
    ctx.startupConfigPath = u"startup.conf";
    ctx.jvmLibraryPath = fromUtf8(slashed(environmentText("VK_CDS_JVM"), '/', '\\'));
    ctx.jvmModule = platform::loadLibrary(ctx.jvmLibraryPath);
    ctx.config.maxMemory = u"256M";
    ctx.jvmOptions = buildJvmOptions(ctx.config, {});
    const std::string classPath = environmentText("VK_CDS_CLASSPATH");
    ctx.jvmOptions[0] = "-Djava.class.path=" + classPath;
    std::vector<WideString> entries;
    std::stringstream split(classPath);
    for (std::string entry; std::getline(split, entry, ':');) entries.push_back(fromUtf8(entry));

    // VK_CDS_KEY=0: the start without the key (the benchmark's other half).
    ctx.config.classDataSharing = environmentText("VK_CDS_KEY") == "0" ? 0 : 1;
    if (ctx.config.classDataSharing == 1)
        insertClassDataSharingOptions(ctx.jvmOptions, planClassDataSharing(classDataSharingInputs(ctx, entries)));
    for (std::string& option : ctx.jvmOptions) option = slashed(option, '\\', '/');
    for (const WideString& control : splitArguments(fromUtf8(environmentText("VK_CDS_CONTROL"))))
        ctx.jvmOptions.push_back(toUtf8(control));
    std::ofstream out(environmentText("VK_CDS_OPTIONS"));
    for (const std::string& option : ctx.jvmOptions) out << option << '\n';
    out.close();
    try {
        return runJavaProgram(ctx);
    } catch (const fake::ProcessEnded& ended) {
        return static_cast<int>(ended.code);
    }
}

// ---- The table, in the parent ---------------------------------------------------------------------

enum class Expect { none, make, use };
const char* kExpectNames[] = {"no archive option", "-XX:ArchiveClassesAtExit", "-XX:SharedArchiveFile"};

class ClassDataSharing;
struct Row {
    const char* name;
    std::function<void(ClassDataSharing&)> run;
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class ClassDataSharing : public ::testing::TestWithParam<Row> {
public:
    fs::path dir, install, appData, jar, jvm = VARKEL_TEST_LIBJVM;
    std::vector<fs::path> classPath;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("varkel-cds-" + std::to_string(getpid()) + "-" + GetParam().name);
        fs::remove_all(dir);
        install = dir / "install";
        appData = dir / "appdata";
        fs::create_directories(install / "jar");
        fs::create_directories(appData);
        jar = install / "jar" / "varkel.jar";
        fs::copy_file(VARKEL_TEST_JAR, jar);
        // As the launcher's default class path: class folders that do not
        // exist, then the program's jar.
        classPath = {install / "classes", install / "parsers" / "classes", jar};
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    fs::path cdsFolder() const { return appData / "Varkel" / "cds"; }
    std::vector<fs::path> archiveFiles(const std::string& extension) const {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(cdsFolder(), error))
            if (entry.path().extension() == extension) found.push_back(entry.path());
        return found;
    }
    fs::path onlyFile(const std::string& extension) const {
        std::vector<fs::path> found = archiveFiles(extension);
        EXPECT_EQ(found.size(), 1u) << extension;
        return found.empty() ? fs::path() : found.front();
    }
    static bool hasWholeHeader(const fs::path& archive) {
        std::ifstream in(archive, std::ios::binary);
        unsigned char magic[4] = {};
        in.read(reinterpret_cast<char*>(magic), 4);
        return magic[0] == 0xA8 && magic[1] == 0xAB && magic[2] == 0x0B && magic[3] == 0xF0;
    }

    // Starts the child; returns its process id.
    pid_t spawn(int index, const std::string& control) {
        std::string joined;
        for (const fs::path& entry : classPath) joined += (joined.empty() ? "" : ":") + entry.string();
        setenv("VK_CDS_INSTALL", install.c_str(), 1);
        setenv("VK_CDS_APPDATA", appData.c_str(), 1);
        setenv("VK_CDS_JVM", jvm.c_str(), 1);
        setenv("VK_CDS_CLASSPATH", joined.c_str(), 1);
        setenv("VK_CDS_CONTROL", control.c_str(), 1);
        setenv("VK_CDS_OPTIONS", optionsFile(index).c_str(), 1);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string mode = "--one-start";
        char* argv[] = {self.data(), mode.data(), nullptr};
        pid_t child = 0;
        EXPECT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
        return child;
    }
    static int exitCodeOf(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);  // a crash is no exit code
    }
    fs::path optionsFile(int index) const { return dir / ("options-" + std::to_string(index) + ".txt"); }
    std::vector<std::string> options(int index) const {
        std::ifstream in(optionsFile(index));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The archive option of a start and where it stands: right after the
    // library path, followed by the two -Xlog options of the CDS log.
    void expectOptions(int index, Expect expect) {
        std::vector<std::string> passed = options(index);
        ASSERT_GE(passed.size(), 4u);
        ASSERT_EQ(passed[3], "-Djava.library.path=lib");
        int cdsOptions = 0;
        for (const std::string& option : passed)
            if (option.find("Archive") != std::string::npos || option.find("cds*") != std::string::npos) ++cdsOptions;
        if (expect == Expect::none) {
            EXPECT_EQ(cdsOptions, 0) << "start " << index;
            return;
        }
        ASSERT_EQ(cdsOptions, 3) << "start " << index;
        EXPECT_EQ(passed[4].rfind(kExpectNames[static_cast<int>(expect)], 0), 0u) << passed[4];
        EXPECT_EQ(passed[4].find(cdsFolder().string()), passed[4].find('=') + 1) << passed[4];
        EXPECT_EQ(passed[5].rfind("-Xlog:cds*=warning,class+path*=warning:file=\"" + cdsFolder().string(), 0), 0u);
        EXPECT_EQ(passed[6], "-Xlog:cds*=off,class+path*=off:stdout");
    }

    // One start to its end: its options as expected, its exit code the
    // program's. The program's classes come from the archive exactly when it is used.
    int starts = 0;
    void start(Expect expect, const std::string& control = "-Dvarkel.test.return=7", int exitCode = 7) {
        int index = starts++;
        fs::path classLoads = dir / ("class-load-" + std::to_string(index) + ".txt");
        std::string log = "-Xlog:class+load=info:file=" + classLoads.string();
        EXPECT_EQ(exitCodeOf(spawn(index, control + " " + log)), exitCode) << "start " << index;
        expectOptions(index, expect);
        std::ifstream in(classLoads);
        std::string loads((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool shared = loads.find("com.orvane.varkel.Varkel source: shared objects file (top)") != std::string::npos;
        EXPECT_EQ(shared, expect == Expect::use) << "start " << index;
    }
    // The dump of the last start is whole, and it is the only one.
    void expectWholeDump() { EXPECT_TRUE(hasWholeHeader(onlyFile(".tmp"))); }
};

void touch(const fs::path& file) { fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(10)); }

const Row kRows[] = {
    {"first_start_dumps_at_its_normal_end_the_second_loads",
     [](ClassDataSharing& t) {
         t.start(Expect::make);
         t.expectWholeDump();
         t.start(Expect::use);
         EXPECT_TRUE(t.archiveFiles(".tmp").empty());
         t.start(Expect::use);
     }},
    {"first_start_dumps_through_System_exit",
     [](ClassDataSharing& t) {
         t.start(Expect::make, "-Dvarkel.test.exit=5", 5);
         t.expectWholeDump();
         t.start(Expect::use, "-Dvarkel.test.exit=6", 6);
     }},
    {"touched_jar_makes_a_new_archive_and_deletes_the_old",
     [](ClassDataSharing& t) {
         t.start(Expect::make);
         t.start(Expect::use);
         fs::path old = t.onlyFile(".jsa");
         touch(t.jar);
         t.start(Expect::make);
         EXPECT_FALSE(fs::exists(old));
         EXPECT_TRUE(t.archiveFiles(".jsa").empty());
         t.start(Expect::use);
     }},
    {"non_empty_class_directory_before_the_jar",
     [](ClassDataSharing& t) {
         fs::create_directories(t.classPath[0]);
         std::ofstream(t.classPath[0] / "readme.txt") << "not a class";
         t.start(Expect::none);
         t.start(Expect::none);
     }},
    {"runtime_without_classes_jsa",
     [](ClassDataSharing& t) {
         // A copy of the runtime's layout without its base archive.
         fs::path home = fs::path(VARKEL_TEST_LIBJVM).parent_path().parent_path().parent_path();
         fs::path copy = t.dir / "runtime";
         fs::create_directories(copy / "lib" / "server");
         fs::copy_file(home / "release", copy / "release");
         fs::create_symlink(VARKEL_TEST_LIBJVM, copy / "lib" / "server" / "libjvm.so");
         t.jvm = copy / "lib" / "server" / "libjvm.so";
         t.start(Expect::none);
     }},
    {"folder_that_cannot_be_made",
     [](ClassDataSharing& t) {
         std::ofstream(t.appData / "Varkel") << "a file where the folder would be";
         t.start(Expect::none);
     }},
    {"half_written_dump_is_never_used_nor_tried_again",
     [](ClassDataSharing& t) {
         t.start(Expect::make);
         fs::path dump = t.onlyFile(".tmp");
         fs::permissions(dump, fs::perms::owner_write, fs::perm_options::add);
         std::fstream(dump, std::ios::in | std::ios::out | std::ios::binary).write("\0\0\0\0", 4);
         t.start(Expect::none);
         EXPECT_TRUE(t.archiveFiles(".tmp").empty());
         t.start(Expect::none);
     }},
    {"truncated_archive_is_not_used",
     [](ClassDataSharing& t) {
         t.start(Expect::make);
         t.start(Expect::use);
         fs::path archive = t.onlyFile(".jsa");
         fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);
         fs::resize_file(archive, fs::file_size(archive) / 2);
         t.start(Expect::none);
     }},
    {"second_instance_while_the_first_dumps",
     [](ClassDataSharing& t) {
         // The first stays in its JVM for a while (a worker thread), holding
         // the archive's mutex; the second starts meanwhile.
         fs::path report = t.dir / "first-report.txt";
         pid_t first = t.spawn(100, "-Dvarkel.test.report=" + report.string() + " -Dvarkel.test.marker=" +
                                        (t.dir / "worker").string() + " -Dvarkel.test.delay=3000");
         for (int i = 0; i < 200 && !fs::exists(report); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
         ASSERT_TRUE(fs::exists(report)) << "the first start's program did not run";
         t.start(Expect::none);
         EXPECT_EQ(ClassDataSharing::exitCodeOf(first), 0);
         t.expectOptions(100, Expect::make);
         t.expectWholeDump();
         t.start(Expect::use);
     }},
};

TEST_P(ClassDataSharing, StartsGiveTheProgramsExitCodeAndTheExpectedOptions) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Jvm, ClassDataSharing, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--one-start") return oneStart();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
