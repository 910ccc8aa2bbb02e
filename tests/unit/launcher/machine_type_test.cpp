/*
 * Checks how the launcher reads the machine field of a PE header, and which other build it hands a
 * launch to when a JVM library's machine differs from the process's. The table tests call
 * peMachine and handOverBuild directly on built headers. The fixture tests put such headers in the
 * fake machine's files, run whole launches, and read back the created processes, the loads tried
 * and the hand-over environment variable. Each fixture case calls SetUp again, so no state carries
 * from one case to the next.
 */
#include "launcher_fixture.h"

#include <algorithm>

#include "machine_type.h"

using varkel::Machine;

namespace {

// The PE machine values for ARM64, x64 and x86, written into headers and expected back from
// peMachine.
constexpr std::uint16_t kArm64 = 0xAA64;
constexpr std::uint16_t kX64 = 0x8664;
constexpr std::uint16_t kX86 = 0x014C;

// The start of a PE file: "MZ", the PE offset at 0x3C, "PE\0\0", the machine.
std::string peHeader(std::uint16_t machine, std::size_t peOffset = 0x80) {
    // Zero-filled up to the end of the machine field, so every field lies inside the string: with
    // the default offset 0x80 that is 0x98 bytes.
    std::string bytes(peOffset + 24, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // The PE offset is stored little-endian over two bytes; 0x400 gives 0x00 at 0x3C and 0x04 at
    // 0x3D.
    bytes[0x3C] = static_cast<char>(peOffset & 0xFF);
    bytes[0x3D] = static_cast<char>(peOffset >> 8);
    // The std::string takes an explicit length, since a literal alone would stop at its first NUL.
    bytes.replace(peOffset, 4, std::string("PE\0\0", 4));
    // The machine follows the four signature bytes, low byte first.
    bytes[peOffset + 4] = static_cast<char>(machine & 0xFF);
    bytes[peOffset + 5] = static_cast<char>(machine >> 8);
    return bytes;
}

}  // namespace

TEST(PeMachine, IsReadFromAWholeHeaderOnly) {
    const std::string arm = peHeader(kArm64);
    std::string badSignature = arm;
    // 0x81 is the signature's second byte at the default offset, so 'E' becomes 'X'.
    badSignature[0x81] = 'X';
    // The cut cases keep 0x85 bytes, one short of the machine's high byte at 0x85, and 0x60 bytes,
    // fewer than the offset 0x80 that the header names.
    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::uint16_t> machine;
    } cases[] = {
        {"arm64", arm, kArm64},
        {"x64 at a late offset", peHeader(kX64, 0x400), kX64},
        {"no MZ", "PE" + arm.substr(2), std::nullopt},
        {"cut before the machine", arm.substr(0, 0x85), std::nullopt},
        {"offset past the bytes", arm.substr(0, 0x60), std::nullopt},
        {"no PE signature", badSignature, std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the two whole headers give a machine; each refused case expects nullopt.
        EXPECT_EQ(varkel::peMachine(c.bytes), c.machine);
    }
}

TEST(HandOverBuild, EveryBuildOnArm64AndOnlyThe32BitOneElsewhere) {
    // In these cases a build is named on a non-ARM64 machine only for the x86 process with an x64
    // library. On ARM64, a library of another named machine gives the build for that machine,
    // while a matching library or the unnamed value 0x01C4 gives none.
    const struct {
        Machine native, process;
        std::uint16_t library;
        const char16_t* build;
    } cases[] = {
        {Machine::x64, Machine::x86, kX64, u"Varkel-64.exe"},  {Machine::x64, Machine::x64, kX86, nullptr},
        {Machine::x64, Machine::x64, kArm64, nullptr},         {Machine::x86, Machine::x86, kX64, nullptr},
        {Machine::arm64, Machine::x64, kArm64, u"Varkel-arm64.exe"}, {Machine::arm64, Machine::x86, kArm64, u"Varkel-arm64.exe"},
        {Machine::arm64, Machine::arm64, kX64, u"Varkel-64.exe"},    {Machine::arm64, Machine::arm64, kX86, u"Varkel.exe"},
        {Machine::arm64, Machine::arm64, kArm64, nullptr},     {Machine::arm64, Machine::arm64, 0x01C4, nullptr},
    };
    for (const auto& c : cases) {
        // The trace shows the Machine enumerators as integers and the library machine in decimal.
        SCOPED_TRACE(std::to_string(static_cast<int>(c.process)) + " on " + std::to_string(static_cast<int>(c.native)) +
                     ", library " + std::to_string(c.library));
        const char16_t* build = varkel::handOverBuild(c.native, c.process, c.library);
        // Null becomes an empty string on both sides, so the texts are compared rather than the
        // pointers.
        EXPECT_EQ(build ? std::u16string(build) : u"", c.build ? std::u16string(c.build) : u"");
    }
}

// An ARM64 client library comes first in C:\Java, the fake JVM (server) second.
TEST_F(LauncherTest, ALibraryOfAnotherMachineIsPassedOverOrDecidesTheBuildOnArm64) {
    // Each case sets the native machine, whether the ARM64 build's executable exists, and whether
    // the variable that marks a launch as already handed over is set.
    const struct {
        const char* name;
        std::uint16_t native;
        bool armBuildInstalled, handedOver;
        const char16_t* created;  // the hand-over's command line, or null: the server JVM loads
    } cases[] = {
        {"x64 machine", kX64, true, false, nullptr},
        {"arm64 machine", kArm64, true, false, u"\"C:\\Varkel\\Varkel-arm64.exe\" a \"b c\""},
        {"arm64 machine, no ARM64 build", kArm64, false, false, nullptr},
        {"arm64 machine, handed over to", kArm64, true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left in the fake machine before this case sets its own values.
        SetUp();
        machine().nativeMachine = c.native;
        // Known only by its header bytes, so a hand-over case ends with no load attempt at all.
        machine().files[u"C:\\Java\\bin\\client\\jvm.dll"] = peHeader(kArm64);
        if (c.armBuildInstalled) machine().existingPaths.insert(u"C:\\Varkel\\Varkel-arm64.exe");
        // A launch that was already handed over does not hand over again, even though the ARM64
        // build exists.
        if (c.handedOver) machine().environment[u"VARKEL_HANDED_OVER"] = u"Varkel-64.exe";
        // Both paths end with code 0: the hand-over as well as the server JVM's run.
        EXPECT_EQ(launch(u"a \"b c\"").code, 0u);
        if (c.created) {
            // The ARM64 build gets the launcher's own arguments after its quoted path, and the
            // variable names the build that was handed to.
            EXPECT_EQ(machine().createdProcesses, std::vector<std::u16string>{c.created});
            EXPECT_EQ(machine().environment[u"VARKEL_HANDED_OVER"], u"Varkel-arm64.exe");
            EXPECT_TRUE(machine().loadAttempts.empty());
        } else {
            EXPECT_TRUE(machine().createdProcesses.empty());
            ASSERT_FALSE(machine().loadAttempts.empty());
            EXPECT_EQ(machine().loadAttempts.front(), kServerJvm);
            // The launcher removes the variable in every case that runs here, including the case
            // that set it.
            EXPECT_FALSE(machine().environment.count(u"VARKEL_HANDED_OVER"));
        }
    }
}

// Two Javas in the installers' keys, the x64 one (C:\Java, the fake JVM) the
// current version and so found first, an ARM64 one after it; or the x64 one
// named by startup.conf, a place before the keys.
TEST_F(LauncherTest, OnArm64AnArm64JavaGoesBeforeAnEmulatedOneOfTheSamePlace) {
    // Every case has the ARM64 build installed; only the native machine and startup.conf change.
    const struct {
        const char* name;
        std::uint16_t native;
        bool x64InStartupConfig;
        bool handsOver;  // to Varkel-arm64.exe; otherwise the x64 Java loads
    } cases[] = {
        {"x64 machine", kX64, false, false},
        {"arm64 machine", kArm64, false, true},
        {"arm64 machine, the x64 Java in startup.conf", kArm64, true, false},
    };
    using varkel::platform::RegistryRoot;
    using varkel::platform::RegistryView;
    const std::u16string jdk = u"SOFTWARE\\JavaSoft\\JDK";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // An empty config, with the x64 Java named in startup.conf where the case asks for it.
        writeConfig("", c.x64InStartupConfig);
        machine().nativeMachine = c.native;
        machine().existingPaths.insert(u"C:\\Varkel\\Varkel-arm64.exe");
        // The ARM64 Java is known only by its header bytes; its home, C:\Arm, is listed under the
        // key's version 22.
        machine().files[u"C:\\Arm\\bin\\server\\jvm.dll"] = peHeader(kArm64);
        auto& keys = machine().installerRegistry;
        // All three values are in the 64-bit view of the local machine keys. CurrentVersion 21
        // points at the x64 home, so that home is found before version 22.
        keys[{RegistryRoot::localMachine, RegistryView::view64, jdk, u"CurrentVersion"}] = u"21";
        keys[{RegistryRoot::localMachine, RegistryView::view64, jdk + u"\\21", u"JavaHome"}] = kJavaHome;
        keys[{RegistryRoot::localMachine, RegistryView::view64, jdk + u"\\22", u"JavaHome"}] = u"C:\\Arm";
        EXPECT_EQ(launch(u"a").code, 0u);
        if (c.handsOver) {
            EXPECT_EQ(machine().createdProcesses, std::vector<std::u16string>{u"\"C:\\Varkel\\Varkel-arm64.exe\" a"});
        } else {
            EXPECT_TRUE(machine().createdProcesses.empty());
        }
        // The x64 Java loads, or is never tried.
        const auto& tried = machine().loadAttempts;
        // The x64 Java's server library is among the loads tried exactly when there is no
        // hand-over.
        EXPECT_EQ(std::find(tried.begin(), tried.end(), kServerJvm) != tried.end(), !c.handsOver);
        // Where there is no hand-over, the x64 Java is the one chosen, in both the x64 case and
        // the startup.conf case.
        if (!c.handsOver) EXPECT_EQ(ctx_.jvmLibraryPath, kServerJvm);
    }
}
