# TAMBER_FUZZ builds the libFuzzer targets in tests/fuzz. The fuzzer steers by the coverage of
# the code that reads the input, which lives in the engine, the processor and the framework's
# parsers, so the whole tree is compiled with coverage hooks (not only the fuzz targets).
# Coverage hooks are harmless to the ordinary test executables, so one clang tree serves both.
option(TAMBER_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(TAMBER_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAMBER_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  # Executables without the fuzzer's own main still need the hooks' runtime.
  add_link_options(-fsanitize=fuzzer-no-link)
  set(TAMBER_FUZZ_COVERAGE ON)
endif()
