# SPDX-License-Identifier: MIT
# lptdemo_program(name): the program `name`, built in its own folder from the
# one-line main.cc that goes in by entry/ (entry/entry.h) and the library
# ${name}_lib the folder makes of the rest (the tests link that too), and
# installed into bin/.
function(lptdemo_program name)
  add_executable(${name} main.cc)
  target_link_libraries(${name} PRIVATE ${name}_lib entry)
  lptdemo_install_program(${name})
endfunction()
