// Every text the launcher shows or hands on, in one place. Formats use the
// launcher's formatter (format.h): %s wide text, %d signed 32-bit, %p pointer.
#pragma once

#include <cstdint>

namespace varkel::text {

// ---- Captions and styles ------------------------------------------------------------
inline constexpr const char16_t* kCaption = u"VKJavaLauncher";
// Passed unchanged as the style argument of platform::messageBox.
inline constexpr std::uint32_t kStyleError = 0x00000010;            // MB_ICONERROR | MB_OK
inline constexpr std::uint32_t kStyleFatal = 0x00010010;            // MB_ICONERROR | MB_SETFOREGROUND
inline constexpr std::uint32_t kStyleErrorYesNo = 0x00000014;       // MB_ICONERROR | MB_YESNO
// Compared with the button that messageBox returns for a kStyleErrorYesNo box.
inline constexpr int kAnswerYes = 6;                                  // IDYES

// ---- Launch sequence ----------------------------------------------------------------
inline constexpr const char16_t* kOutOfMemory = u"Not enough memory to start Varkel.";
// kConfigPathFormat joins a folder and a name with one backslash: "C:\App" and "startup.conf" give
// "C:\App\startup.conf".
inline constexpr const char16_t* kDefaultConfigName = u"startup.conf";
inline constexpr const char16_t* kConfigPathFormat = u"%s\\%s";
// Relative entries separated by ';', the separator the Java class path uses on Windows.
inline constexpr const char* kDefaultClassPath = "classes;parsers\\classes;managers\\classes;jar\\varkel.jar";
inline constexpr const char16_t* kLibDirectory = u"lib";
// Each prefix takes its value appended directly, with no space or quotes: "-Xmx" and "800M" give
// "-Xmx800M".
inline constexpr const char* kClassPathPrefix = "-Djava.class.path=";
inline constexpr const char* kClassPathSeparator = ";";
inline constexpr const char* kConfigFilePrefix = "-Dconfig.file=";
inline constexpr const char* kMaxHeapPrefix = "-Xmx";
inline constexpr const char16_t* kDefaultMaxMemory = u"800M";
inline constexpr const char* kLoggingOption = "-Djava.util.logging.config.file=config/logging.properties ";
inline constexpr const char* kLibraryPathOption = "-Djava.library.path=lib";
inline constexpr const char* kSplashImage = "pics/splash_screen.png";
// %s is the folder that could not be made current.
inline constexpr const char16_t* kUnableToChangeDirectory =
    u"Unable to change directory to \"%s\".\nJava program won't be launched.";

// ---- Startup configuration file ---------------------------------------------------------
inline constexpr const char16_t* kUnableToOpenConfig =
    u"Unable to open startup config file \"%s\".\nJava program won't be launched.";
// %s is the startup config file's path, as in kUnableToOpenConfig.
inline constexpr const char16_t* kErrorReadingConfig =
    u"Error while reading startup config file \"%s\".\nJava program won't be launched.";

// ---- Command line ----------------------------------------------------------------------
inline constexpr const char16_t* kConfOption = u"--conf=";
// Unlike kConfOption, these two options carry no "=" value.
inline constexpr const char16_t* kConsoleOption = u"--console";
inline constexpr const char16_t* kHelpOption = u"--help";

// ---- File lists ("--file-list=") --------------------------------------------------------
inline constexpr const char16_t* kUnableToOpenFileList =
    u"Unable to open file list \"%s\":\n%s\nJava program won't be launched.";
// The first %s is the list's path, the second the text describing the failure.
inline constexpr const char16_t* kErrorReadingFileList =
    u"Error while reading file list \"%s\":\n%s\nJava program won't be launched.";
// %d is the line of the list at which the text stopped being UTF-8.
inline constexpr const char16_t* kFileListNotUtf8 =
    u"File list \"%s\" is not UTF-8 text (line %d).\nJava program won't be launched.";

// ---- Messages and exit -----------------------------------------------------------------
inline constexpr const char16_t* kLastErrorFormat = u"Error %d: \"%s\"";

// ---- Maximum memory --------------------------------------------------------------------
inline constexpr const char16_t* kMaxMemory32BitLimit =
    u"Invalid value \"%s\" for \"MAX_MEMORY\" in \"%s\":\nYou are trying to run Varkel in 32-bits mode with "
    u"\"MAX_MEMORY\" greater or equals to 2 GB, which is not allowed by Java 32-bits.\n\nPlease run Varkel in "
    u"64-bits mode, or reduce value of \"MAX_MEMORY\".\n\nJava program won't be launched.";
// The examples show the accepted form: a number followed by a unit letter.
inline constexpr const char16_t* kMaxMemoryInvalid =
    u"Invalid value \"%s\" for parameter \"MAX_MEMORY\" in file \"%s\".\nPlease enter values like \"800M\" or "
    u"\"2G\".\nJava program won't be launched.";

// ---- Library archives ------------------------------------------------------------------
inline constexpr const char16_t* kJarSuffix = u".jar";
// Both messages report the fallback to the manifest's list; this one formats its value with %p
// (hexadecimal), the next with %d.
inline constexpr const char16_t* kUnableToListJars =
    u"Unable to list JARs in Varkel \"lib\" directory, using JARs list in main JAR manifest (error %p)";
inline constexpr const char16_t* kFailedToListJars =
    u"Failed to list JARs in Varkel \"lib\" directory, using JARs list in main JAR manifest (error %d)";

// ---- Console ----------------------------------------------------------------------------
inline constexpr const char16_t* kUnableToCreateConsole =
    u"Unable to create a console, please run Varkel in graphical mode.\n\n%s";
// Begins with a newline so the prompt stands apart from the output before it.
inline constexpr const char16_t* kConsolePrompt = u"\nPRESSS ENTER OR ESC TO CLOSE CONSOLE...";

// ---- Java homes and JVM library ----------------------------------------------------------
inline constexpr const char16_t* kPrivateJre = u"jre";
// A subkey path, relative to a registry root.
inline constexpr const char16_t* kJavaRegistryKey = u"SOFTWARE\\JavaSoft\\Java Runtime Environment";
inline constexpr const char16_t* kJavaExe = u"java.exe";
// Each of these is appended to a Java home given without a trailing backslash: "C:\Java" and
// kJvmServer give "C:\Java\bin\server\jvm.dll". The kJre forms cover homes that keep their runtime
// in a jre subfolder.
inline constexpr const char16_t* kJvmClient = u"\\bin\\client\\jvm.dll";
inline constexpr const char16_t* kJvmServer = u"\\bin\\server\\jvm.dll";
inline constexpr const char16_t* kJreJvmClient = u"\\jre\\bin\\client\\jvm.dll";
inline constexpr const char16_t* kJreJvmServer = u"\\jre\\bin\\server\\jvm.dll";
inline constexpr const char16_t* kJavaDownloadAddress = u"https://adoptium.net/";
inline constexpr const char16_t* kProductAddress = u"https://www.orvane.com/varkel/";
// The first %s is where to get Java, the second where to get the full installer.
inline constexpr const char16_t* kJavaNotInstalled =
    u"Java is not installed. Please install it from %s,\nor download the full Varkel installer (with Java "
    u"included) from %s.";
inline constexpr const char16_t* kError126 = u"Error 126: File not found.";
// The two %d are bit counts: the library's first, then this process's.
inline constexpr const char16_t* kError193 = u"Error 193: Can't load %d-bits DLL from this %d-bits process.";
// %d is the bitness searched for. Each attempt then adds one kErrorReportItem, a heading line
// followed by an indented detail.
inline constexpr const char16_t* kErrorReportHeader = u"Errors while trying to find and start %d-bits JVM:";
inline constexpr const char16_t* kErrorReportItem = u"\n- %s:\n   %s";
// Begins with a blank line so it can follow an existing report.
inline constexpr const char16_t* kRespawnFailed = u"\n\nUnable to respawn in 64-bits mode due to:\n";
// "Varkel%s.exe" with "-64" gives "Varkel-64.exe", the same name as kLauncher64.
inline constexpr const char16_t* kRunOtherBuild =
    u"\n  - Run the %d-bits version of Varkel using \"Varkel%s.exe\" instead\n    (a suitable %d-bits Java has "
    u"been found)\n";
// The placeholders, in order, are %d %d %s %d %s %d: the list of kRunOtherBuild lines is the first
// %s, the config path the second. The text ends with a question, for a yes/no box.
inline constexpr const char16_t* kJavaNotFoundSummary =
    u"Unable to find a %d-bits version of Java (mandatory since you are trying to use Varkel in %d-bits).\n"
    u"Possible solutions:\n%s\n  - Specify a valid %d-bits Java path using \"JAVA_PATH\" variable in file:\n"
    u"    \"%s\"\n\n  - [Re]install Java %d-bits\n\nDo you want to see detailed errors?";
// kBuildFiles in machine_type.cpp maps x86, x64 and ARM64 to these names, and respawnCommandLine
// places one of them after the executable's folder.
inline constexpr const char16_t* kLauncher32 = u"Varkel.exe";
inline constexpr const char16_t* kLauncher64 = u"Varkel-64.exe";
inline constexpr const char16_t* kLauncherArm64 = u"Varkel-arm64.exe";
// A library of a machine this process cannot load, passed over unloaded.
inline constexpr const char16_t* kMachineMismatch = u"Passed over: a DLL for %s, which this %s process cannot load.";
// Names that machineName returns. Any other value goes through kMachineNumber, whose %p prints the
// field in hexadecimal.
inline constexpr const char16_t* kMachineX86 = u"x86";
inline constexpr const char16_t* kMachineX64 = u"x64";
inline constexpr const char16_t* kMachineArm64 = u"ARM64";
inline constexpr const char16_t* kMachineNumber = u"machine 0x%p";
// Set by a launcher for the build it hands over to, which removes it again:
// a launcher that was handed over to never hands over itself.
inline constexpr const char16_t* kHandedOverVariable = u"VARKEL_HANDED_OVER";
// %s is the build's file name; the leading blank line lets it follow a report.
inline constexpr const char16_t* kHandOverFailed = u"\n\nUnable to start \"%s\" due to:\n";
// The quotes keep the folder and file name together as one token even when the path has spaces;
// the last %s is passed on unquoted.
inline constexpr const char16_t* kRespawnCommandLine = u"\"%s\\%s\" %s";

// ---- The oldest Java allowed (JAVA_MIN_VERSION) ---------------------------------------------
inline constexpr const char16_t* kJavaMinVersionInvalid =
    u"Invalid value \"%s\" for parameter \"JAVA_MIN_VERSION\" in file \"%s\".\nPlease enter a Java version like "
    u"\"11\" or \"17.0.2\".\nJava program won't be launched.";
// Read from a Java home; kBinFolder and kJreFolder start with a backslash so they can be appended
// to the home.
inline constexpr const char16_t* kReleaseFile = u"release";
inline constexpr const char16_t* kBinFolder = u"\\bin";
inline constexpr const char16_t* kJreFolder = u"\\jre";
// The version found comes first, the required one second.
inline constexpr const char16_t* kJavaTooOld = u"Java %s is older than the required %s.";
inline constexpr const char16_t* kJavaVersionUnreadable = u"Its Java version could not be read.";
// These build the "Java versions found:" list of kJavaTooOldSummary, one item per line.
// kNoJavaFound starts with a space so the list reads "found: none".
inline constexpr const char16_t* kJavaFoundItem = u"\n  - Java %s in \"%s\"";
inline constexpr const char16_t* kMoreJavaFound = u"\n  - and %d more";
inline constexpr const char16_t* kNoJavaFound = u" none";
// The placeholders, in order, are %s %d %d %s %s %d %s %s %s %d: the required version, bits, bits,
// the found list, solutions, bits, version, config path, version, bits.
inline constexpr const char16_t* kJavaTooOldSummary =
    u"Varkel needs Java %s or later in %d-bits (mandatory since you are trying to use Varkel in %d-bits), and none "
    u"could be loaded.\nJava versions found:%s\n\nPossible solutions:\n%s\n  - Specify a valid %d-bits Java %s (or "
    u"later) path using \"JAVA_PATH\" variable in file:\n    \"%s\"\n\n  - Install Java %s or later, %d-bits\n\nDo "
    u"you want to see detailed errors?";

// ---- JVM start and main invocation -------------------------------------------------------
inline constexpr const char* kCreateJavaVmName = "JNI_CreateJavaVM";
// A wide copy of the export name for messages, whose %s takes wide text, while findFunction takes
// the narrow name.
inline constexpr const char16_t* kCreateJavaVmNameWide = u"JNI_CreateJavaVM";
// JNI names packages with slashes, not dots.
inline constexpr const char* kMainClass = "com/orvane/varkel/Varkel";
inline constexpr const char* kMainMethod = "mainVK";
// JNI descriptor: takes a String array and returns an int.
inline constexpr const char* kMainSignature = "([Ljava/lang/String;)I";
inline constexpr const char* kStringClass = "java/lang/String";
// The optional entry of a later launch's arguments (SINGLE_INSTANCE=1).
inline constexpr const char* kOpenMethod = "openVK";
// Takes a String array and a String, returns nothing.
inline constexpr const char* kOpenSignature = "([Ljava/lang/String;Ljava/lang/String;)V";
inline constexpr const char* kObjectClass = "java/lang/Object";
inline constexpr const char* kToStringName = "toString";
// No arguments, returns a String.
inline constexpr const char* kToStringSignature = "()Ljava/lang/String;";
// Its %s are the function name, the library path, then the detail text.
inline constexpr const char16_t* kUnableToLoadFunction =
    u"Unable to load function \"%s\" from \"%s\",\nplease check that Java 7 (or later) is installed.\n\n%s";
// The %s are the library, the config file and the function; %d is the value that function
// returned.
inline constexpr const char16_t* kJavaVersionTooOld =
    u"Unable to start Java program using \"%s\".\n\nIt seems that your Java version is not 7 or later.\nPlease "
    u"install Java 7 or later, or specify another Java path in\n\"%s\".\n\n(\"%s\" returned [%d])";
inline constexpr const char16_t* kUnableToStartJava =
    u"Unable to start Java program using \"%s\":\n\"%s\" function returned [%d]: %s\n\nPlease check that "
    u"parameters are valid in file \"%s\" and that Java 7 (or later) is properly installed.%s";
// Begins with a blank line so it can be appended to another message, such as the final %s of
// kUnableToStartJava.
inline constexpr const char16_t* kMemoryNote32Bit =
    u"\n\nWe have also detected that you are trying to use 1 GB or more for Varkel memory while running Varkel in "
    u"32-bits mode, which could fail if Java could not get a contiguous memory chunk of this size from the OS "
    u"(check param \"MAX_MEMORY\" in your startup config file).";
inline constexpr const char16_t* kMainClassMissing =
    u"Unable to find main class, please check that Varkel is installed properly.\n(Class path issue? Varkel jar "
    u"issue?).";
inline constexpr const char16_t* kMainMethodMissing =
    u"Unable to find main method, please check that Varkel is installed properly.";
inline constexpr const char16_t* kJavaArgumentsFailed =
    u"Unable to pass the arguments to the Java program (the Java VM is out of memory).";
inline constexpr const char16_t* kErrorInMainMethod = u"Error in main method:\n%s";
// %d is the code DestroyJavaVM returned.
inline constexpr const char16_t* kUnableToStopJvm = u"Unable to stop Java VM (DestroyJavaVM returned %d).";

// ---- Splash screen -----------------------------------------------------------------------
inline constexpr const char16_t* kSplashLibrary = u"\\bin\\splashscreen.dll";
// Appended to a Java home, in the same two layouts as the jvm.dll paths.
inline constexpr const char16_t* kJreSplashLibrary = u"\\jre\\bin\\splashscreen.dll";

}  // namespace varkel::text

namespace varkel {

// The launcher's exit codes.
enum ExitCode : std::uint32_t {
    // kExitRespawned and kExitHandedOver share the value 0, so the exit code alone does not say
    // which path ended the launch.
    kExitRespawned = 0,
    kExitHandedOver = 0,  // the running instance took the launch (SINGLE_INSTANCE=1)
    kExitStartupFailure = 2,
    kExitJvmCreationFailed = 3,
    kExitInvalidSetting = 5,  // MAX_MEMORY or JAVA_MIN_VERSION
    kExitConsoleOrException = 10,
};

}  // namespace varkel
