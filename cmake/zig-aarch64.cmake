# Cross build for 64-bit ARM Windows with Zig's clang and lld
# (aarch64-windows-gnu: MinGW-w64's headers and startup code, libc++). The
# compilers are the wrappers that ArmBuild.cmake generates; VARKEL_ZIG_TOOLS
# names their folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(CMAKE_C_COMPILER ${VARKEL_ZIG_TOOLS}/cc)
set(CMAKE_CXX_COMPILER ${VARKEL_ZIG_TOOLS}/c++)
set(CMAKE_RC_COMPILER ${VARKEL_ZIG_TOOLS}/aarch64-w64-mingw32-windres)
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARKEL_ZIG_TOOLS)
