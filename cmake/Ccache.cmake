# Compiles go through ccache when it is installed. Paths are hashed relative to the source tree and the build
# folder is left out of the hash, so a second checkout or a rebuild after a clean reuses the same objects.
find_program(DUSKLANE_CCACHE ccache)
if(DUSKLANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime CCACHE_MAXSIZE=20G ${DUSKLANE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
