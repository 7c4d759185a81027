# Run by cpack once it has made the Debian package (CPACK_POST_BUILD_SCRIPTS): the members of the
# package's ar archive get the mode that dpkg-deb gives them, whatever cpack's umask was.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND "${CPACK_KROKVALL_PYTHON}" "${CPACK_KROKVALL_DEB_MEMBER_MODES}" "${package}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
