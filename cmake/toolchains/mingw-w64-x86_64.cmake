# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threading model).
# Used for the dependency prefix (scripts/windows/deps.sh) and for the game itself:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake -DTUMBLOR_WIN_PREFIX=DIR ...
# The prefix may also come from the environment variable of the same name.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_tumblor_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_tumblor_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_tumblor_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_tumblor_triplet}-windres)

if(NOT TUMBLOR_WIN_PREFIX AND DEFINED ENV{TUMBLOR_WIN_PREFIX})
  set(TUMBLOR_WIN_PREFIX "$ENV{TUMBLOR_WIN_PREFIX}")
endif()
# try_compile projects get their own cache: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TUMBLOR_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_tumblor_triplet})
if(TUMBLOR_WIN_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${TUMBLOR_WIN_PREFIX}")
  list(PREPEND CMAKE_PREFIX_PATH "${TUMBLOR_WIN_PREFIX}")
endif()

# Headers, libraries and package files only from the Windows roots; programs (code generators,
# pkg-config, the content tool) from the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files only, never the build machine's.
if(TUMBLOR_WIN_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${TUMBLOR_WIN_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
