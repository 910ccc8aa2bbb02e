/*
 * Reads a PE file's machine field from its first bytes, without loading the file as code. It also
 * names machine values for messages and picks which of the installation's launcher builds should
 * take over a library this process cannot load. libraryMachine reads the first kPeHeaderReadSize
 * bytes from disk and passes them to peMachine. handOverBuild maps a library's machine to a file
 * name through kBuildFiles.
 */
#include "machine_type.h"

#include "format.h"
#include "messages.h"
#include "platform.h"

namespace varkel {

namespace {

// Offset of the DOS header field that holds the file offset of the PE signature.
constexpr std::size_t kPeOffsetField = 0x3C;
constexpr char kPeSignature[] = {'P', 'E', '\0', '\0'};

// Reads `size` bytes from `at`, starting at the highest index, so the bytes 80 00 00 00 give 0x80.
// The caller keeps at + size within the string.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct BuildFile {
    Machine machine;
    const char16_t* fileName;
};
constexpr BuildFile kBuildFiles[] = {
    {Machine::x86, text::kLauncher32},
    {Machine::x64, text::kLauncher64},
    {Machine::arm64, text::kLauncherArm64},
};

}  // namespace

std::optional<std::uint16_t> peMachine(const std::string& fileStart) {
    // The buffer must hold the whole 4-byte offset field (0x40 bytes) and start with the "MZ"
    // magic.
    if (fileStart.size() < kPeOffsetField + 4 || fileStart[0] != 'M' || fileStart[1] != 'Z') return std::nullopt;
    const std::size_t pe = littleEndian(fileStart, kPeOffsetField, 4);
    // The signature and the 2-byte machine field after it must fit. Checking pe > size first keeps
    // the subtraction from wrapping; with 4096 bytes, pe may be at most 4090.
    if (pe > fileStart.size() || fileStart.size() - pe < sizeof kPeSignature + 2) return std::nullopt;
    if (fileStart.compare(pe, sizeof kPeSignature, kPeSignature, sizeof kPeSignature) != 0) return std::nullopt;
    return static_cast<std::uint16_t>(littleEndian(fileStart, pe + sizeof kPeSignature, 2));
}

std::optional<std::uint16_t> libraryMachine(const WideString& path) {
    std::string bytes;
    if (platform::readFileStart(path, kPeHeaderReadSize, bytes) != platform::FileReadStatus::ok) return std::nullopt;
    return peMachine(bytes);
}

WideString machineName(std::uint16_t machine) {
    switch (static_cast<Machine>(machine)) {
        case Machine::x86: return text::kMachineX86;
        case Machine::x64: return text::kMachineX64;
        case Machine::arm64: return text::kMachineArm64;
        default: return formatMessage(text::kMachineNumber, {FormatArg::pointer(machine, 4)});
    }
}

const char16_t* handOverBuild(Machine native, Machine process, std::uint16_t library) {
    const auto wanted = static_cast<Machine>(library);
    if (wanted == process) return nullptr;
    // On an ARM64 machine, any nonzero machine passes here; the loop then finds a build only for
    // the three known ones. For example, native x64, process x86 and library 0x8664 give
    // kLauncher64.
    const bool runs = native == Machine::arm64 ? wanted != Machine::unknown
                                               : process == Machine::x86 && wanted == Machine::x64 && native == Machine::x64;
    if (!runs) return nullptr;
    for (const BuildFile& build : kBuildFiles)
        if (build.machine == wanted) return build.fileName;
    return nullptr;
}

}  // namespace varkel
