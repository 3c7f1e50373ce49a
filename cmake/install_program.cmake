# SPDX-License-Identifier: MIT
# lptdemo_install_program(target): installs a program into bin/. A stripped
# install (cmake --install --strip, and the Debian package, which strips what
# it packs) also drops the .comment section, the compilers' version strings,
# as Debian's own dh_strip does.
function(lptdemo_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"${installed}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endfunction()
