# ODE, built from Debian's source by scripts/ode/build.sh (cached outside the build) with the
# deterministic math of common/DetMath.h, the same way for Linux and Windows: the simulation of a
# throw gives the same bits on both. Configuring runs the script (at once when its prefix is
# ready) and again whenever the script or the headers change. Makes deps::ode, static.
if(WIN32)
  set(tumblor_ode_target windows)
else()
  set(tumblor_ode_target linux)
endif()
execute_process(
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/ode/build.sh ${tumblor_ode_target}
  OUTPUT_VARIABLE TUMBLOR_ODE_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE tumblor_ode_result)
if(NOT tumblor_ode_result EQUAL 0 OR NOT EXISTS "${TUMBLOR_ODE_PREFIX}/.complete")
  message(FATAL_ERROR "ODE could not be built (scripts/ode/build.sh ${tumblor_ode_target})")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/scripts/ode/build.sh ${CMAKE_SOURCE_DIR}/scripts/ode/detmath-override.h
  ${CMAKE_SOURCE_DIR}/common/DetMath.h)
# A new prefix (another key) must be searched again, not taken from the cache.
unset(TUMBLOR_ODE_LIBRARY CACHE)
find_library(TUMBLOR_ODE_LIBRARY NAMES ode ode_doubles ode_doublesd ode_doublessd
  PATHS ${TUMBLOR_ODE_PREFIX}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_package(Threads REQUIRED)
add_library(deps::ode INTERFACE IMPORTED)
target_include_directories(deps::ode SYSTEM INTERFACE ${TUMBLOR_ODE_PREFIX}/include)
target_link_libraries(deps::ode INTERFACE ${TUMBLOR_ODE_LIBRARY} Threads::Threads)
if(NOT WIN32)
  target_link_libraries(deps::ode INTERFACE m)
endif()
message(STATUS "ODE: ${TUMBLOR_ODE_LIBRARY}")
