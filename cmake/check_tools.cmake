# Checks that the programs a set of tests runs are installed, and names the Debian package of each
# one that is missing:
#
#   cmake -DTOOLS=NAME=PACKAGE,... [-DPYTHON=python3] -P check_tools.cmake
#
# NAME is a program looked up on the PATH, an absolute path, or py:MODULE for a module that
# PYTHON must import.
string(REPLACE "," ";" tools "${TOOLS}")
set(missing)
foreach(entry IN LISTS tools)
  string(FIND "${entry}" "=" at REVERSE)
  string(SUBSTRING "${entry}" 0 ${at} name)
  math(EXPR after "${at} + 1")
  string(SUBSTRING "${entry}" ${after} -1 package)
  if(name MATCHES "^py:(.+)$")
    execute_process(COMMAND "${PYTHON}" -c "import ${CMAKE_MATCH_1}"
      RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
      list(APPEND missing "the Python module ${CMAKE_MATCH_1} (Debian package ${package})")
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
message(STATUS "found ${TOOLS}")
