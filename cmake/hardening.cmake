# SPDX-License-Identifier: MIT
# The hardening Debian's dpkg-buildflags gives every package, for every
# optimised build (Release, RelWithDebInfo, MinSizeRel): stack protector on
# functions with arrays or address-taken locals, the glibc checks on buffer
# sizes (_FORTIFY_SOURCE needs optimisation, so a Debug build goes without;
# a sanitizer build goes without too, as the checking variants of the string
# functions bypass the sanitizer's own, stricter checks), and relocations
# resolved at start and then made read-only (RELRO with BIND_NOW). Every
# executable is position-independent as the compiler's default already
# makes it.
option(LPTDEMO_HARDENING "Build optimised builds with Debian's hardening flags" ON)
if(LPTDEMO_HARDENING)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${optimised}:-fstack-protector-strong>"
                      "$<${optimised}:-Werror=format-security>")
  if(NOT LPTDEMO_SANITIZE)
    add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")
endif()
