# dusklane_room_sources(<out> <folder>...): the .cpp and .h files of each folder (relative to the calling
# CMakeLists.txt) and of its detail/. A folder that is missing or holds no source stops the configure step, so a
# moved or misspelt folder cannot silently drop out of a library.
function(dusklane_room_sources out)
  set(files)
  foreach(dir ${ARGN})
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    file(GLOB found CONFIGURE_DEPENDS ${path}/*.cpp ${path}/*.h ${path}/detail/*.cpp ${path}/detail/*.h)
    if(NOT found)
      message(FATAL_ERROR "No sources in ${path}")
    endif()
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# dusklane_room_library(<target> FOLDERS <folder>... LINKS <target>...): a static library of the UI module made of
# those folders, included from the module's root (app/) and linked to the rooms below it.
function(dusklane_room_library target)
  cmake_parse_arguments(R "" "" "FOLDERS;LINKS" ${ARGN})
  dusklane_room_sources(sources ${R_FOLDERS})
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/app)
  target_link_libraries(${target} PUBLIC ${R_LINKS})
  dusklane_warnings(${target})
endfunction()
