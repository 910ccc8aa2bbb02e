# The ARM64 build of the launcher, the extension and the setup tool, made
# with Zig 0.11 (scripts/install-zig.sh). Where Zig or llvm-cvtres cannot be
# found, says so in one line and leaves VARKEL_ARM64_BUILD off: the x86 and x64
# deliverables are built all the same, since an ARM64 toolchain is an addition
# this machine may lack, not a fault of the sources.
set(VARKEL_ARM64_BUILD OFF)
if(NOT VARKEL_ZIG OR NOT EXISTS "${VARKEL_ZIG}")
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/install-zig.sh
                  OUTPUT_VARIABLE zig_output OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE zig_result)
  string(REGEX REPLACE ".*\n" "" zig_last_line "${zig_output}")
  if(NOT zig_result EQUAL 0)
    message(STATUS "ARM64 builds skipped: ${zig_last_line}")
    return()
  endif()
  set(VARKEL_ZIG ${zig_last_line} CACHE FILEPATH "Zig 0.11 for the ARM64 builds" FORCE)
endif()
find_program(VARKEL_CVTRES NAMES llvm-cvtres llvm-cvtres-14)
find_program(VARKEL_WINDRES x86_64-w64-mingw32-windres)
if(NOT VARKEL_CVTRES OR NOT VARKEL_WINDRES)
  message(STATUS "ARM64 builds skipped: llvm-cvtres or x86_64-w64-mingw32-windres is missing (scripts/install-deps.sh)")
  return()
endif()
set(VARKEL_ARM64_BUILD ON)
include(ExternalProject)

set(tools ${CMAKE_BINARY_DIR}/zig-tools)
foreach(driver cc c++)
  set(VARKEL_ZIG_DRIVER ${driver})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/zig/compiler.in ${tools}/${driver} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/zig/windres.in ${tools}/aarch64-w64-mingw32-windres @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

ExternalProject_Add(windows-aarch64
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/windows-aarch64
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/zig-aarch64.cmake
             -DVARKEL_ZIG_TOOLS=${tools}
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DVARKEL_JDK_INCLUDE=${VARKEL_JDK_INCLUDE}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
set(VARKEL_ARM64_DIR ${CMAKE_BINARY_DIR}/windows-aarch64)
