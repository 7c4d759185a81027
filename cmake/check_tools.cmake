# Checks that the programs a set of tests runs are installed, and names the Debian package of each
# one that is missing:
#
#   cmake -P check_tools.cmake NAME=PACKAGE...
#
# NAME is a program looked up on the PATH, an absolute path, or py:MODULE for a module that
# PYTHON (-DPYTHON=...) must import.
set(missing)
math(EXPR last "${CMAKE_ARGC} - 1")
set(script_seen FALSE)
foreach(index RANGE 1 ${last})
  set(argument "${CMAKE_ARGV${index}}")
  if(NOT script_seen)
    if(argument STREQUAL "-P")
      math(EXPR script_index "${index} + 1")
    endif()
    if(DEFINED script_index AND index EQUAL script_index)
      set(script_seen TRUE)
    endif()
    continue()
  endif()
  string(FIND "${argument}" "=" at REVERSE)
  string(SUBSTRING "${argument}" 0 ${at} name)
  math(EXPR after "${at} + 1")
  string(SUBSTRING "${argument}" ${after} -1 package)
  if(name MATCHES "^py:(.+)$")
    set(module "${CMAKE_MATCH_1}")
    execute_process(COMMAND "${PYTHON}" -c "import ${module}"
      RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
      list(APPEND missing "the Python module ${module} (Debian package ${package})")
    endif()
  elseif(IS_ABSOLUTE "${name}")
    if(NOT EXISTS "${name}")
      list(APPEND missing "${name} (Debian package ${package})")
    endif()
  else()
    find_program(found "${name}" NO_CACHE)
    if(NOT found)
      list(APPEND missing "${name} (Debian package ${package})")
    endif()
    unset(found)
  endif()
endforeach()

if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "missing ${missing}. "
    "./scripts/deps.sh test installs every package that the tests need.")
endif()
