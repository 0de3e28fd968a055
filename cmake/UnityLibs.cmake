# TAMBER_UNITY_LIBS compiles the product libraries' own files in batches, one translation unit per
# batch. Nearly every one of these files includes the framework's headers, whose parsing is most
# of its compile, so a batch costs little more than one file: the five libraries of the three CI
# trees took 19 CPU-minutes alone, 4.5 in batches of eight and 3.5 in batches of sixteen. CI turns
# it on; it is off by default, where changing one file should rebuild only that file. Line tables
# still name each file, since every file of a batch is an #include of the batch's unit.
#
# The engine is not batched: it includes no framework headers, so a batch saves little. The
# framework itself (tamber_juce) is already one unit per module.
option(TAMBER_UNITY_LIBS "Compile the product libraries' files in batches (unity build)" OFF)

# tamber_library_unity_build(TARGET): batches TARGET's files when TAMBER_UNITY_LIBS is on. A file
# whose file-local names clash with another file of its batch is listed, next to the call, with
# SKIP_UNITY_BUILD_INCLUSION. Files with compile definitions of their own are compiled alone
# anyway.
function(tamber_library_unity_build target)
  tamber_compile_in_batches(${target} 16 TAMBER_UNITY_LIBS)
endfunction()

# tamber_compile_in_batches(TARGET SIZE OPTION): when OPTION is on, TARGET's files are compiled
# SIZE to a translation unit. The product libraries' batching above and the test executables'
# (tests/CMakeLists.txt) share it.
function(tamber_compile_in_batches target size option)
  if(NOT ${option})
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  # g++ warns about a class in an anonymous namespace used by a class of an included file,
  # which is what each file of a batch is.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
