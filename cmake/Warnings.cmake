# Warnings on for our own targets; call dusklane_warnings(target). The sanitizer build (the one scripts/test makes)
# turns them into errors so none creeps in; third-party code and the Release builds only show them.
option(DUSKLANE_WARNINGS_AS_ERRORS "Treat warnings in our own targets as errors" ${DUSKLANE_SANITIZE})
function(dusklane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(DUSKLANE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
