# Cross-building for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers: std::thread through winpthreads). VEXILUNE_WIN_DEPS is where
# scripts/win-deps.sh put SDL2, libxmp, libdeflate, libpng and googletest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

if(NOT DEFINED VEXILUNE_WIN_DEPS)
  set(VEXILUNE_WIN_DEPS "$ENV{VEXILUNE_WIN_DEPS}")
endif()
set(VEXILUNE_WIN_DEPS "${VEXILUNE_WIN_DEPS}" CACHE PATH "The Windows libraries built by scripts/win-deps.sh")
# CMake's compiler checks read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXILUNE_WIN_DEPS)
set(CMAKE_FIND_ROOT_PATH ${VEXILUNE_WIN_DEPS} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross libraries' .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${VEXILUNE_WIN_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# No libstdc++, libgcc or winpthread DLL beside the .exe: everything static.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)

# ctest and gtest_discover_tests run the .exe files through wine.
find_program(VEXILUNE_WINE NAMES wine64 wine)
if(VEXILUNE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXILUNE_WINE})
endif()
