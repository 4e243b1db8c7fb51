# What the build and its tests need from the machine, found at configure
# time. A missing piece stops the configuration with the Debian package that
# brings it, rather than letting a test start later with a "-NOTFOUND"
# argument and fail in a way that does not say why.
#
#   velquor_require_program(VAR NAMES name... PACKAGE debian-package [FOR text])
#   velquor_require_library(VAR NAMES name... PACKAGE debian-package [FOR text])
#   velquor_require_package(Name [version] [find_package arguments...] PACKAGE debian-package [FOR text])
#   velquor_require_path(PATH path WHAT text PACKAGE debian-package [FOR text])

function(velquor_missing what package for)
  if(for)
    set(for " (needed for ${for})")
  endif()
  message(FATAL_ERROR "${what} not found${for}: install Debian's ${package} (scripts/install-deps.sh does)")
endfunction()

# find_program or find_library (KIND program or library) into the cache
# variable VAR, or stop.
function(velquor_require_found kind var)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PACKAGE;FOR" "NAMES")
  cmake_language(CALL find_${kind} ${var} NAMES ${arg_NAMES})
  if(NOT ${var})
    list(GET arg_NAMES 0 first)
    if(kind STREQUAL library)
      set(first "library ${first}")
    endif()
    velquor_missing("${first}" "${arg_PACKAGE}" "${arg_FOR}")
  endif()
endfunction()

function(velquor_require_program var)
  velquor_require_found(program ${var} ${ARGN})
endfunction()

function(velquor_require_library var)
  velquor_require_found(library ${var} ${ARGN})
endfunction()

# A macro: find_package's result variables and imported targets must reach
# the caller's scope.
macro(velquor_require_package velquor_name)
  cmake_parse_arguments(_velquor_require "" "PACKAGE;FOR" "" ${ARGN})
  find_package(${velquor_name} ${_velquor_require_UNPARSED_ARGUMENTS} QUIET)
  if(NOT ${velquor_name}_FOUND)
    velquor_missing("CMake package ${velquor_name}" "${_velquor_require_PACKAGE}" "${_velquor_require_FOR}")
  endif()
endmacro()

function(velquor_require_path)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PATH;WHAT;PACKAGE;FOR" "")
  if(NOT EXISTS "${arg_PATH}")
    velquor_missing("${arg_WHAT} (${arg_PATH})" "${arg_PACKAGE}" "${arg_FOR}")
  endif()
endfunction()
