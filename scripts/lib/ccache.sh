# Compiler caching for the builds the scripts make (sourced; needs $root, the clone's top).
# With ccache (packages.txt) every build gets it as its compiler launcher: ccache_cmake holds the
# CMake options, and the environment carries it into builds CMake starts for us (the Debian
# package's). Paths are hashed relative to the clone, so a fresh clone in another folder finds
# what an earlier one compiled; the cache folder is named outright, because debhelper gives its
# build steps a HOME of their own.
ccache_cmake=()
if command -v ccache >/dev/null; then
  CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"
  export CCACHE_DIR CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  ccache_cmake=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
