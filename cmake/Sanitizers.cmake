# Sanitizer flags for the whole build; the test script chooses the configuration.
if(VEXA_SANITIZE AND VEXA_TSAN)
  message(FATAL_ERROR "VEXA_SANITIZE and VEXA_TSAN cannot be combined")
endif()
if(VEXA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Line tables only, and light optimisation as the address sanitizer advises: reports still name
  # file and line, the tree compiles and links faster than with full debug information, and the
  # tests run several times faster than at -O0 (ITK's template code above all) for a sixth more
  # compile time. Asserts stay on: this is still the Debug configuration.
  add_compile_options($<$<CONFIG:Debug>:-O1> $<$<CONFIG:Debug>:-g1>)
endif()
if(VEXA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(VEXA_FUZZ)
  # Coverage for libFuzzer everywhere; each fuzz target links the fuzzer's own main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
