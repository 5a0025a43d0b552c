# Dependencies from Debian packages, each as one imported target named deps::<name>.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/DepsWindows.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)

# Irrlicht ships no pkg-config file on Debian.
find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
find_package(X11 REQUIRED)
find_package(OpenGL REQUIRED)
# The engine's headers alone: its math types and scene node interfaces are inline or virtual.
add_library(deps::irrlicht_headers INTERFACE IMPORTED)
target_include_directories(deps::irrlicht_headers SYSTEM INTERFACE ${IRRLICHT_INCLUDE_DIR})
add_library(deps::irrlicht INTERFACE IMPORTED)
target_link_libraries(deps::irrlicht INTERFACE deps::irrlicht_headers ${IRRLICHT_LIBRARY})
# Only code that calls OpenGL or Xlib itself links them.
add_library(deps::gl INTERFACE IMPORTED)
target_link_libraries(deps::gl INTERFACE OpenGL::GL)
add_library(deps::x11 INTERFACE IMPORTED)
target_link_libraries(deps::x11 INTERFACE X11::X11)

include(${CMAKE_CURRENT_LIST_DIR}/Ode.cmake)

pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
add_library(deps::expat INTERFACE IMPORTED)
target_link_libraries(deps::expat INTERFACE PkgConfig::EXPAT)

# TinyXML 2.6 (classic DOM API), built by Debian with STL support.
find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(TINYXML_LIBRARY tinyxml REQUIRED)
add_library(deps::tinyxml INTERFACE IMPORTED)
target_include_directories(deps::tinyxml SYSTEM INTERFACE ${TINYXML_INCLUDE_DIR})
target_compile_definitions(deps::tinyxml INTERFACE TIXML_USE_STL)
target_link_libraries(deps::tinyxml INTERFACE ${TINYXML_LIBRARY})

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(deps::sdl2 INTERFACE IMPORTED)
target_link_libraries(deps::sdl2 INTERFACE PkgConfig::SDL2)

pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
add_library(deps::openmpt INTERFACE IMPORTED)
target_link_libraries(deps::openmpt INTERFACE PkgConfig::OPENMPT)

# pkg-config alone misses vorbis and ogg for the static link order: name all four.
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
add_library(deps::vorbis INTERFACE IMPORTED)
target_link_libraries(deps::vorbis INTERFACE PkgConfig::VORBIS vorbisenc vorbisfile vorbis ogg)

pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
add_library(deps::zip INTERFACE IMPORTED)
target_link_libraries(deps::zip INTERFACE PkgConfig::LIBZIP)

pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
add_library(deps::freetype INTERFACE IMPORTED)
target_link_libraries(deps::freetype INTERFACE PkgConfig::FREETYPE)

pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
add_library(deps::png INTERFACE IMPORTED)
target_link_libraries(deps::png INTERFACE PkgConfig::LIBPNG)

find_package(Threads REQUIRED)
if(TUMBLOR_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TUMBLOR_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
