# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the -posix variant,
# which has std::thread). The test programs run under wine64.
#   cmake -S . -B build-win --toolchain cmake/mingw-w64.cmake
# A MinGW Qt or other Windows libraries: add their prefix to CMAKE_FIND_ROOT_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

# Programs of the build machine, libraries and headers of the target only.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static programs: no MinGW run-time DLLs to ship or to find at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# ctest runs the test programs (and lists their tests) through wine, by way of
# wine-run.sh, which starts a program again when wine failed to start it. Debian's
# wine64 package keeps its loader out of PATH; the wine package adds a wrapper.
find_program(VISTREL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VISTREL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${VISTREL_WINE})
endif()
