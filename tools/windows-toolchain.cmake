# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread
# model, whose libstdc++ has std::thread). windows.sh passes this file as
# CMAKE_TOOLCHAIN_FILE, both to the game and to the libraries it builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZORVEX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZORVEX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORVEX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORVEX_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZORVEX_MINGW})
# The libraries built for Windows live under this prefix (build/windows-deps/prefix).
if(DEFINED ENV{ZORVEX_WINDOWS_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{ZORVEX_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
