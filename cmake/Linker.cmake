# lld links the large sanitizer test programs several times faster than the default linker (about 30 s against 5 s
# for one of them on two cores), and linking is what a build with a warm compiler cache mostly spends its time on.
find_program(DUSKLANE_LLD ld.lld)
if(DUSKLANE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
