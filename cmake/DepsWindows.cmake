# Windows (MinGW-w64 cross build, cmake/toolchains/mingw-w64-x86_64.cmake): every dependency comes
# from the prefix that scripts/windows/deps.sh builds from Debian's sources (TUMBLOR_WIN_PREFIX),
# whose pkg-config files the toolchain file makes the only ones pkg-config reads. The libraries
# are static (linked with what `pkg-config --static` adds); SDL2 is a DLL shipped beside the game.
# Only the game and the throw simulator are built here: the other tools, the tests and the
# benchmarks stay Linux programs.
if(NOT TUMBLOR_WIN_PREFIX)
  message(FATAL_ERROR "The Windows build needs TUMBLOR_WIN_PREFIX (see scripts/build-windows.sh)")
endif()
find_package(PkgConfig REQUIRED)

# deps::<name> from one or more pkg-config modules, with their static link flags.
function(tumblor_windows_dep name)
  pkg_check_modules(WIN_${name} REQUIRED ${ARGN})
  add_library(deps::${name} INTERFACE IMPORTED)
  target_include_directories(deps::${name} SYSTEM INTERFACE ${WIN_${name}_STATIC_INCLUDE_DIRS})
  target_compile_options(deps::${name} INTERFACE ${WIN_${name}_STATIC_CFLAGS_OTHER})
  target_link_libraries(deps::${name} INTERFACE ${WIN_${name}_STATIC_LDFLAGS})
endfunction()

# Irrlicht, static, with the Win32 device and the Direct3D and OpenGL drivers. Its headers test
# the driver defines it was built with, so even header-only users take its compile flags.
pkg_check_modules(WIN_IRRLICHT REQUIRED irrlicht)
add_library(deps::irrlicht_headers INTERFACE IMPORTED)
target_include_directories(deps::irrlicht_headers SYSTEM INTERFACE ${WIN_IRRLICHT_STATIC_INCLUDE_DIRS})
target_compile_options(deps::irrlicht_headers INTERFACE ${WIN_IRRLICHT_STATIC_CFLAGS_OTHER})
add_library(deps::irrlicht INTERFACE IMPORTED)
target_link_libraries(deps::irrlicht INTERFACE deps::irrlicht_headers ${WIN_IRRLICHT_STATIC_LDFLAGS})
# OpenGL is the system's opengl32; there is no X11 (the Win32 device draws the window).
add_library(deps::gl INTERFACE IMPORTED)
target_link_libraries(deps::gl INTERFACE opengl32)
add_library(deps::x11 INTERFACE IMPORTED)

include(${CMAKE_CURRENT_LIST_DIR}/Ode.cmake)
tumblor_windows_dep(expat expat)
tumblor_windows_dep(tinyxml tinyxml)
target_compile_definitions(deps::tinyxml INTERFACE TIXML_USE_STL)
tumblor_windows_dep(openmpt libopenmpt)
tumblor_windows_dep(vorbis vorbisfile vorbis ogg)
tumblor_windows_dep(png libpng16) # the shove map's picture (throw simulator)

# SDL2 through its import library only: the game has its own WinMain, so neither SDL2main nor
# SDL's "#define main SDL_main" from sdl2.pc is wanted.
pkg_check_modules(WIN_SDL2 REQUIRED sdl2)
find_library(SDL2_IMPORT_LIBRARY NAMES libSDL2.dll.a HINTS ${WIN_SDL2_LIBRARY_DIRS} REQUIRED)
add_library(deps::sdl2_headers INTERFACE IMPORTED)
target_include_directories(deps::sdl2_headers SYSTEM INTERFACE ${WIN_SDL2_INCLUDE_DIRS})
target_compile_definitions(deps::sdl2_headers INTERFACE SDL_MAIN_HANDLED)
add_library(deps::sdl2 INTERFACE IMPORTED)
target_link_libraries(deps::sdl2 INTERFACE deps::sdl2_headers ${SDL2_IMPORT_LIBRARY})

find_package(Threads REQUIRED)
