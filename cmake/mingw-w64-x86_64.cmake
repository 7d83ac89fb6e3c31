# Cross-compiling for 64-bit Windows with Debian's mingw-w64, the POSIX thread
# model (std::thread and std::mutex need it). Every program is linked
# statically, so each .exe runs alone, without the compiler's DLLs beside it.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CORVANTIS_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CORVANTIS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANTIS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVANTIS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANTIS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The programs and tests run under Wine on the build machine.
find_program(CORVANTIS_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(CORVANTIS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CORVANTIS_WINE})
endif()
