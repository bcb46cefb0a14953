# Cross-compiling for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu). The test programs run under qemu-aarch64 (qemu-user),
# with the target's libraries from the cross compiler's folder.
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux.cmake -DVISTREL_BUILD_GUI=OFF
# GoogleTest or other aarch64 libraries: add their prefix to CMAKE_FIND_ROOT_PATH.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

# Programs of the build machine, libraries and headers of the target only.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the test programs (and lists their tests) through qemu.
find_program(VISTREL_QEMU NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(VISTREL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VISTREL_QEMU} -L /usr/${triple})
endif()
