# Fuzz build: every library is instrumented for libFuzzer with ASan and UBSan, and UBSan findings
# abort so the fuzzer records them. Only the fuzz targets link the fuzzer runtime itself.
if(TUMBLOR_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TUMBLOR_BUILD_FUZZERS needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
