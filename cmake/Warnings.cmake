# Warnings on for our own targets; call dusklane_warnings(target).
function(dusklane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()
