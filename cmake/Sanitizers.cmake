# One sanitizer set per build tree: the whole tree, framework included, is built with it.
if(TAMBER_ASAN AND TAMBER_TSAN)
  message(FATAL_ERROR "TAMBER_ASAN and TAMBER_TSAN cannot be combined in one build tree")
endif()

if(TAMBER_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TAMBER_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
