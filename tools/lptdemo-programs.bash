# SPDX-License-Identifier: MIT
# Sourced by the tools/check-* scripts, after setting src to the tree: the
# programs of the build as the top-level CMakeLists.txt lists them
# (LPTDEMO_PROGRAMS), in lptdemo_programs, and every installed program
# (lptcheck too) in lptdemo_installed.
read -r -a lptdemo_programs < <(sed -n 's/^set(LPTDEMO_PROGRAMS \(.*\))$/\1/p' "$src/CMakeLists.txt")
if [ ${#lptdemo_programs[@]} -eq 0 ]; then
  echo "no set(LPTDEMO_PROGRAMS ...) in $src/CMakeLists.txt" >&2
  exit 1
fi
lptdemo_installed=("${lptdemo_programs[@]}" lptcheck)
