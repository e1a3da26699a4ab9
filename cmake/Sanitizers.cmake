if(DUSKLANE_SANITIZE AND DUSKLANE_TSAN)
  message(FATAL_ERROR "DUSKLANE_SANITIZE and DUSKLANE_TSAN exclude each other")
endif()
if(DUSKLANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(DUSKLANE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# Every test program carries its own copy of the instrumented libraries: compressed debug sections and packed
# relative relocations make such a build about a third smaller on disk (stack traces and gdb read them as before).
if(DUSKLANE_SANITIZE OR DUSKLANE_TSAN)
  add_compile_options(-gz)
  if(DUSKLANE_LLD)
    # This lld writes packed relocations without the version note glibc asks for; a test program linked as a plain
    # (not position-independent) executable needs no such relocations at all, and is as small.
    add_link_options(-gz "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
  else()
    add_link_options(-gz -Wl,-z,pack-relative-relocs)
  endif()
endif()
