// Which machine a library is built for, read from its PE header as data, and
// which of the installation's builds runs a library of that machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "text.h"

namespace varkel {

// IMAGE_FILE_MACHINE_* values, as PE headers and IsWow64Process2 give them.
enum class Machine : std::uint16_t { unknown = 0, x86 = 0x014C, x64 = 0x8664, arm64 = 0xAA64 };

// The machine this build of the launcher runs as.
#if defined(__aarch64__) || defined(_M_ARM64)
inline constexpr Machine kProcessMachine = Machine::arm64;
#elif VARKEL_BITS == 64
inline constexpr Machine kProcessMachine = Machine::x64;
#else
inline constexpr Machine kProcessMachine = Machine::x86;
#endif

// The bytes a header read needs: the DOS header's PE offset must point within them.
inline constexpr std::size_t kPeHeaderReadSize = 4096;

// The machine field of a PE file's start ("MZ", the offset at 0x3C, "PE\0\0",
// the machine); absent when the bytes are no PE header.
std::optional<std::uint16_t> peMachine(const std::string& fileStart);

// The machine of a library file, read without loading it; absent when it
// cannot be told (the load then decides, as it always did).
std::optional<std::uint16_t> libraryMachine(const WideString& path);

// "x86", "x64", "ARM64", or the field in hexadecimal.
WideString machineName(std::uint16_t machine);

// The build of the installation that runs a library of `library` on a machine
// whose native architecture is `native`, when this process (`process`) cannot
// load it: its file name, or null. On an ARM64 machine every build runs (the
// x86 and x64 ones emulated); on x64 and x86 machines only the 32-bit build
// hands over, and only to the 64-bit one, as it always has.
const char16_t* handOverBuild(Machine native, Machine process, std::uint16_t library);

}  // namespace varkel
