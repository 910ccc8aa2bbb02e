/*
 * Runs the whole launcher against LauncherTest's fake machine and fake JVM, and checks what the
 * JVM receives (version, options, arguments), the exit code and how the process ended, and the
 * exact text of each message box. A test plants files, configuration and JVM behaviour, calls
 * launch with a raw command line, then reads back machine(), jvm() and ctx_. Tests that loop over
 * cases call SetUp each time so that no state carries over. The last test calls
 * recentDocumentCandidates directly on a bare LaunchContext.
 */
#include "launcher_fixture.h"

#include "build_constants.h"
#include "desktop_identity.h"
#include "launch_sequence.h"

using fake::ProcessEnded;
using How = ProcessEnded::How;

namespace {
// The class path option when lib holds no jars and ADDITIONAL_CLASSPATH is unset; it ends with ";"
// so lib jars and extra entries are appended straight after it.
const std::string kDefaultClassPath =
    "-Djava.class.path=classes;parsers\\classes;managers\\classes;jar\\varkel.jar;";
}

// With the default configuration the exit code is main's result (7), reached through exitRuntime;
// the third option is an empty string, the slot that CONFIG_FILE fills in the next test, and
// 0x00010006 is the JNI 1.6 version constant.
TEST_F(LauncherTest, DefaultLaunchPassesFourOptionsAndExitsWithTheResult) {
    jvmBehaviour().mainResult = 7;
    ProcessEnded end = launch(u"");
    EXPECT_EQ(end.code, 7u);
    EXPECT_EQ(end.how, How::exitRuntime);
    EXPECT_TRUE(machine().boxes.empty());
    EXPECT_EQ(jvm().version, 0x00010006);
    EXPECT_TRUE(jvm().ignoreUnrecognized);
    EXPECT_EQ(jvm().options, (std::vector<std::string>{kDefaultClassPath, "-Xmx800M", "", "-Djava.library.path=lib"}));
    EXPECT_FALSE(jvm().argumentsWereNull);
    EXPECT_TRUE(jvm().arguments.empty());
    // The current directory keeps its trailing backslash, while exeDirectory has none.
    EXPECT_EQ(machine().currentDirectory, u"C:\\Varkel\\");
    EXPECT_EQ(ctx_.exeDirectory, u"C:\\Varkel");
    EXPECT_EQ(ctx_.startupConfigPath, u"C:\\Varkel\\startup.conf");
    EXPECT_EQ(ctx_.jvmLibraryPath, u"C:\\Java\\bin\\server\\jvm.dll");
}

TEST_F(LauncherTest, EveryOptionFromTheConfiguration) {
    writeConfig("MAX_MEMORY=1G\nCONFIG_FILE=config\\varkel.cfg\nADDITIONAL_CLASSPATH=ext\\a.jar\n"
                "INTERNAL_LOGGING=1\nJVM_EXTRA_OPTIONS=-Xss4m \"-Dx=a b\"\n");
    // Jar names match case-insensitively ("A.JAR") and a bare ".jar" counts, while notes.txt and
    // old.jar.bak do not; lib jars keep listing order, and ADDITIONAL_CLASSPATH comes last with no
    // trailing ";".
    setLibJars({u"b.jar", u"A.JAR", u"notes.txt", u"old.jar.bak", u".jar"});
    // An entry named like a jar that is a directory is left out of the class path.
    machine().directories[u"C:\\Varkel\\lib\\*"].entries.push_back({u"x.jar", true});  // a directory
    launch(u"");
    // JVM_EXTRA_OPTIONS is split at spaces, with quotes keeping "-Dx=a b" whole and then removed;
    // INTERNAL_LOGGING=1 adds the logging option last, with its trailing space as shown.
    EXPECT_EQ(jvm().options,
              (std::vector<std::string>{kDefaultClassPath + "lib\\b.jar;lib\\A.JAR;lib\\.jar;ext\\a.jar", "-Xmx1G",
                                        "-Dconfig.file=config\\varkel.cfg", "-Djava.library.path=lib", "-Xss4m",
                                        "-Dx=a b", "-Djava.util.logging.config.file=config/logging.properties "}));
}

TEST_F(LauncherTest, AJarNameOutsideLatin1IsLeftOutAlone) {
    // Only the name with a character beyond Latin-1 is dropped; a.jar and b.jar keep their places
    // around it.
    setLibJars({u"a.jar", u"\u0436.jar", u"b.jar"});
    writeConfig("ADDITIONAL_CLASSPATH=ext\\c.jar\n");
    launch(u"");
    EXPECT_EQ(jvm().options[0], kDefaultClassPath + "lib\\a.jar;lib\\b.jar;ext\\c.jar");
}

TEST_F(LauncherTest, ArgumentsReachMainInOrderWithTheirText) {
    const std::u16string cyrillic = u"C:\\Logs\\\u0436\u0443\u0440\u043d\u0430\u043b caf\u00e9.log";
    // --conf=startup.conf is taken by the launcher and not passed on, while --console and --help
    // are passed; the quoted path with spaces and Cyrillic reaches main as one argument,
    // unchanged.
    launch(u"--console \"" + cyrillic + u"\" --conf=startup.conf --help plain");
    EXPECT_EQ(jvm().arguments, (std::vector<std::u16string>{u"--console", cyrillic, u"--help", u"plain"}));
}

TEST_F(LauncherTest, ConfNamesAnotherFileInTheExecutableDirectory) {
    // --conf names a file relative to the executable's directory, and the error message names that
    // file; the invalid MAX_MEMORY ends the launch with exit 5.
    machine().files[u"C:\\Varkel\\other.conf"] = "JAVA_PATH=C:\\Java\nMAX_MEMORY=2x\n";
    ProcessEnded end = launch(u"--conf=other.conf");
    EXPECT_EQ(end.code, 5u);
    EXPECT_EQ(onlyBox().text,
              u"Invalid value \"2x\" for parameter \"MAX_MEMORY\" in file \"C:\\Varkel\\other.conf\".\nPlease enter "
              u"values like \"800M\" or \"2G\".\nJava program won't be launched.");
    EXPECT_EQ(onlyBox().style, 0x10010u);
}

TEST_F(LauncherTest, MissingConfigurationEndsWithTwoAfterItsOwnMessage) {
    // The message quotes the name exactly as given on the command line, not the full path, and the
    // JVM is never created.
    ProcessEnded end = launch(u"--conf=missing.conf");
    EXPECT_EQ(end.code, 2u);
    EXPECT_EQ(end.how, How::exitRuntime);
    EXPECT_EQ(onlyBox().text, u"Unable to open startup config file \"missing.conf\".\nJava program won't be launched.");
    EXPECT_FALSE(jvm().created);
}

TEST_F(LauncherTest, UnsettableDirectoryIsFatal) {
    // Unlike the missing configuration, this failure ends through exitProcess rather than
    // exitRuntime.
    machine().changeDirectoryFails = true;
    ProcessEnded end = launch(u"");
    EXPECT_EQ(end.code, 2u);
    EXPECT_EQ(end.how, How::exitProcess);
    EXPECT_EQ(onlyBox().text, u"Unable to change directory to \"C:\\Varkel\\\".\nJava program won't be launched.");
    EXPECT_EQ(machine().calls.front(), "sleep 500");  // the fatal box waits half a second first
}

TEST_F(LauncherTest, ExecutableInADriveRoot) {
    // In a drive root the directory stays "C:\" with one backslash, and startup.conf and lib are
    // looked for there.
    machine().executablePath = u"C:\\Varkel.exe";
    machine().files[u"C:\\startup.conf"] = "JAVA_PATH=C:\\Java\n";
    machine().directories[u"C:\\lib\\*"] = varkel::platform::DirectoryListing{true, 1, {}, 18};
    launch(u"");
    EXPECT_EQ(machine().currentDirectory, u"C:\\");
    EXPECT_EQ(ctx_.startupConfigPath, u"C:\\startup.conf");
    EXPECT_TRUE(jvm().created);
}

TEST_F(LauncherTest, JavaPathMayNameTheBinDirectory) {
    struct Case {
        const char* javaPath;
        const char16_t* normalised;
    };
    // One trailing backslash is dropped, then a trailing lowercase "\bin": "C:\Java\bin\" gives
    // "C:\Java"; "\BIN" is kept because the match is case-sensitive; "C:\Java\bin\\" loses one
    // backslash only, leaving "C:\Java\bin\"; and "\" becomes empty.
    for (const Case& c : {Case{"C:\\Java\\bin\\", u"C:\\Java"}, Case{"C:\\Java\\BIN", u"C:\\Java\\BIN"},
                          Case{"C:\\Java\\bin\\\\", u"C:\\Java\\bin\\"}, Case{"\\", u""}}) {
        SetUp();
        writeConfig(std::string("JAVA_PATH=") + c.javaPath + "\n", false);
        launch(u"");
        EXPECT_EQ(ctx_.config.javaPath, std::u16string(c.normalised)) << c.javaPath;
    }
}

TEST_F(LauncherTest, JvmFailuresAndTheirMessages) {
    struct Case {
        const char* name;
        std::function<void(fakejvm::Behaviour&)> setUp;
        std::uint32_t exitCode;
        std::u16string message;
    };
    // The text for -4 (not enough memory), reused as the memory case's expectation.
    const std::u16string generic =
        u"Unable to start Java program using \"C:\\Java\\bin\\server\\jvm.dll\":\n\"JNI_CreateJavaVM\" function "
        u"returned [-4]: Not enough memory\n\nPlease check that parameters are valid in file "
        u"\"C:\\Varkel\\startup.conf\" and that Java 7 (or later) is properly installed.";
    // JNI_CreateJavaVM failures end with exit 3, with -3 getting its own version message and any
    // other code its number and a name ("Unknown error" when unknown); class, method, argument and
    // destroy failures end with 2; an exception in main ends with 10.
    const Case cases[] = {
        {"version", [](auto& b) { b.createResult = -3; }, 3,
         u"Unable to start Java program using \"C:\\Java\\bin\\server\\jvm.dll\".\n\nIt seems that your Java version "
         u"is not 7 or later.\nPlease install Java 7 or later, or specify another Java path in\n"
         u"\"C:\\Varkel\\startup.conf\".\n\n(\"JNI_CreateJavaVM\" returned [-3])"},
        {"memory", [](auto& b) { b.createResult = -4; }, 3, generic},
        {"unknown", [](auto& b) { b.createResult = -42; }, 3,
         u"Unable to start Java program using \"C:\\Java\\bin\\server\\jvm.dll\":\n\"JNI_CreateJavaVM\" function "
         u"returned [-42]: Unknown error\n\nPlease check that parameters are valid in file "
         u"\"C:\\Varkel\\startup.conf\" and that Java 7 (or later) is properly installed."},
        {"class", [](auto& b) { b.missingMainClass = true; }, 2,
         u"Unable to find main class, please check that Varkel is installed properly.\n(Class path issue? Varkel jar "
         u"issue?)."},
        {"method", [](auto& b) { b.missingMainMethod = true; }, 2,
         u"Unable to find main method, please check that Varkel is installed properly."},
        {"arguments", [](auto& b) { b.argumentArrayFails = true; }, 2,
         u"Unable to pass the arguments to the Java program (the Java VM is out of memory)."},
        {"exception", [](auto& b) { b.exceptionText = u"java.lang.IllegalStateException: 100% %s %d broken"; }, 10,
         u"Error in main method:\njava.lang.IllegalStateException: 100% %s %d broken"},
        {"destroy", [](auto& b) { b.destroyResult = -1; }, 2, u"Unable to stop Java VM (DestroyJavaVM returned -1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setUp(jvmBehaviour());
        ProcessEnded end = launch(u"");
        EXPECT_EQ(end.code, c.exitCode);
        EXPECT_EQ(end.how, How::exitProcess);
        EXPECT_EQ(onlyBox().text, c.message);
        // Every failure here ends through exitProcess, with one box captioned VKJavaLauncher.
        EXPECT_EQ(onlyBox().caption, u"VKJavaLauncher");
    }
}

TEST_F(LauncherTest, MemoryNoteOnlyIn32BitBuildsFromOneGigabyte) {
    const std::u16string note =
        u"\n\nWe have also detected that you are trying to use 1 GB or more for Varkel memory while running Varkel "
        u"in 32-bits mode, which could fail if Java could not get a contiguous memory chunk of this size from the "
        u"OS (check param \"MAX_MEMORY\" in your startup config file).";
    // 1G gets the note only in a 32-bit build; 999M, just under a gigabyte, never does; the note
    // is checked as the end of the -4 message.
    for (const char* value : {"1G", "999M"}) {
        SetUp();
        writeConfig(std::string("MAX_MEMORY=") + value + "\n");
        jvmBehaviour().createResult = -4;
        launch(u"");
        bool expectNote = varkel::kIs32BitBuild && std::string(value) == "1G";
        std::u16string text = onlyBox().text;
        EXPECT_EQ(text.size() >= note.size() && text.compare(text.size() - note.size(), note.size(), note) == 0,
                  expectNote)
            << value;
    }
}

TEST_F(LauncherTest, MissingEntryPointNamesTheLibraryAndTheError) {
    // With no functions exported, the lookup of JNI_CreateJavaVM fails and its error 127 text is
    // quoted in the message.
    machine().libraries[kServerJvm].functions.clear();
    ProcessEnded end = launch(u"");
    EXPECT_EQ(end.code, 2u);
    EXPECT_EQ(onlyBox().text,
              u"Unable to load function \"JNI_CreateJavaVM\" from \"C:\\Java\\bin\\server\\jvm.dll\",\nplease check "
              u"that Java 7 (or later) is installed.\n\nError 127: \"The specified procedure could not be found.\"");
}

TEST_F(LauncherTest, ExceptionOnARequestedConsoleIsPrintedThenWaitsForAKey) {
    jvmBehaviour().exceptionText = u"java.lang.Error: 50% done";
    // Three console input records; all are consumed before the launcher ends, so neither the 65
    // record nor the middle one ends the wait, only the final 13 (Enter).
    machine().consoleInputs = {{true, true, 65}, {true, false, 0}, {true, true, 13}};
    ProcessEnded end = launch(u"--console");
    EXPECT_EQ(end.code, 10u);
    EXPECT_EQ(end.how, How::exitProcess);
    EXPECT_TRUE(machine().boxes.empty());
    // With --console the exception goes to standard output and no box is shown.
    EXPECT_EQ(machine().standardOutput,
              u"\nError in main method:\njava.lang.Error: 50% done\nPRESSS ENTER OR ESC TO CLOSE CONSOLE...");
    EXPECT_TRUE(machine().consoleInputs.empty());
}

TEST_F(LauncherTest, ConsoleTriggersDifferInReach) {
    struct Case {
        const char* config;
        const char16_t* commandLine;
        bool console, waits, splash;
    };
    // CONSOLE=1 only allocates a console; --console and --help also wait for a key, free the
    // console and skip the splash screen; SPLASH_SCREEN=0 only skips the splash screen.
    const Case cases[] = {
        {"", u"", false, false, true},
        {"CONSOLE=1\n", u"", true, false, true},
        {"", u"--console", true, true, false},
        {"", u"--help", true, true, false},
        {"SPLASH_SCREEN=0\n", u"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + utf8(c.commandLine));
        SetUp();
        writeConfig(c.config);
        // An input with 27 (Escape) is queued every time; it is consumed only in the cases that
        // wait.
        machine().consoleInputs = {{true, true, 27}};
        launch(c.commandLine);
        EXPECT_EQ(machine().consoleAllocated, c.console);
        EXPECT_EQ(machine().consoleFreed, c.waits);
        EXPECT_EQ(machine().consoleInputs.empty(), c.waits);
        bool searchedSplash = false;
        for (const auto& path : machine().loadAttempts) searchedSplash |= path.find(u"splashscreen.dll") != std::u16string::npos;
        EXPECT_EQ(searchedSplash, c.splash);
    }
}

TEST_F(LauncherTest, RespawnKeepsTheCommandLineUnparsed) {
    // The command line is kept raw, with outer spaces and quotes, as received by launch.
    launch(u"  --console \"a b\"  ");
    EXPECT_EQ(ctx_.commandLine, u"  --console \"a b\"  ");
}

// The process that runs the Java program takes Varkel's identity after the
// JVM library is loaded (a 32-bit launch may still hand on there) and before
// the console, the splash screen and the JVM; the files go to the recent
// items on their own thread, which the start does not wait for.
TEST_F(LauncherTest, TheDesktopIdentityComesBeforeTheFirstWindowAndTheJvm) {
    const std::u16string cyrillic = u"C:\\Logs\\\u0436\u0443\u0440\u043d\u0430\u043b caf\u00e9.log";
    launch(u"--console \"" + cyrillic + u"\" relative.log");
    const auto& calls = machine().calls;
    // Gives the index of the first call equal to the text, so the checks below compare call order.
    const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    EXPECT_LT(at("LoadLibrary C:\\Java\\bin\\server\\jvm.dll"), at("AdoptApplicationIdentity"));
    EXPECT_LT(at("AdoptApplicationIdentity"), at("AddRecentDocuments"));
    EXPECT_LT(at("AddRecentDocuments"), at("AllocConsole"));
    EXPECT_TRUE(jvm().created);
    ASSERT_EQ(machine().recentDocuments.size(), 1u);
    // "--console" goes to the Java program too: a candidate, which names no file.
    EXPECT_EQ(machine().recentDocuments[0].paths,
              (std::vector<std::u16string>{u"C:\\Users\\someone\\--console", cyrillic,
                                           u"C:\\Users\\someone\\relative.log"}));
    EXPECT_EQ(machine().recentDocuments[0].wait, varkel::platform::RecentDocumentsWait::no);
}

// Absolute paths, with either slash or as UNC shares, are kept as they stand; a relative one is
// joined to the starting directory with one backslash, "C:\" plus "b.log" giving "C:\b.log"; an
// empty argument gives no candidate.
TEST(RecentDocumentCandidates, AbsolutePathsAsTheyStandOthersInTheStartingDirectory) {
    const struct {
        const char16_t* workingDirectory;
        const char16_t* argument;
        const char16_t* candidate;  // null: left out
    } cases[] = {
        {u"C:\\Users\\someone", u"C:\\Logs\\a b.log", u"C:\\Logs\\a b.log"},
        {u"C:\\Users\\someone", u"D:/logs/x.log", u"D:/logs/x.log"},
        {u"C:\\Users\\someone", u"\\\\server\\share\\\u0436.log", u"\\\\server\\share\\\u0436.log"},
        {u"C:\\Users\\someone", u"sub\\b.log", u"C:\\Users\\someone\\sub\\b.log"},
        {u"C:\\", u"b.log", u"C:\\b.log"},
        {u"C:\\Users\\someone", u"", nullptr},
    };
    for (const auto& c : cases) {
        varkel::LaunchContext ctx;
        ctx.workingDirectory = c.workingDirectory;
        ctx.javaArgs = {c.argument};
        const std::vector<std::u16string> expected =
            c.candidate ? std::vector<std::u16string>{c.candidate} : std::vector<std::u16string>{};
        EXPECT_EQ(varkel::recentDocumentCandidates(ctx), expected);
    }
    varkel::LaunchContext many;
    // Five more arguments than kMaxRecentDocuments still give exactly kMaxRecentDocuments
    // candidates.
    many.javaArgs.assign(varkel::kMaxRecentDocuments + 5, u"C:\\a.log");
    EXPECT_EQ(varkel::recentDocumentCandidates(many).size(), varkel::kMaxRecentDocuments);
}
