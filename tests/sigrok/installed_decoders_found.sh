#!/bin/sh
# SPDX-License-Identifier: MIT
# `cmake --install` puts the protocol decoders where libsigrokdecode finds
# them with no setting at all: here a user's install (prefix ~/.local, so
# share/libsigrokdecode/decoders is the user folder the library searches),
# with HOME a scratch directory and SIGROKDECODE_DIR unset. sigrok-cli then
# lists both and decodes a capture with them.
#   installed_decoders_found.sh BUILD_DIR SOURCE_DIR
# Exits 77 (skipped) when sigrok-cli is not installed.
set -eu
build=$1
src=$2
command -v sigrok-cli >/dev/null || { echo "skipped: sigrok-cli is not installed (apt-get install sigrok-cli)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home"
cmake --install "$build" --prefix "$home/.local" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAILED: cmake --install"; exit 1; }
installed=$home/.local/share/libsigrokdecode/decoders
# Exactly the decoders' Python files, nothing compiled beside them.
(cd "$installed" && find . -type f | sort) >"$work/installed"
(cd "$src/sigrok" && find hd44780 ds1620 -name '*.py' | sed 's#^#./#' | sort) >"$work/expected"
if ! cmp -s "$work/installed" "$work/expected"; then
  diff "$work/expected" "$work/installed" || true
  echo "FAILED: the installed decoders are not the source tree's"
  exit 1
fi
run() {  # sigrok-cli as a user with this home and no decoder setting
  env -u SIGROKDECODE_DIR -u XDG_DATA_HOME HOME="$home" PYTHONDONTWRITEBYTECODE=1 sigrok-cli "$@"
}
run -L >"$work/list" 2>&1 || true
for id in hd44780 ds1620; do
  grep -Eq "^ *$id +" "$work/list" || { cat "$work/list"; echo "FAILED: sigrok-cli -L does not list $id"; exit 1; }
done
# A small capture: one instruction latched on the fall of E, on a 4-bit
# wiring still in the 8-bit mode of power-up: D4-D7 give 0x3 and D0-D3 read
# as 0, so 0x30.
cat >"$work/one.vcd" <<'VCD'
$timescale 1 us $end
$scope module lpt $end
$var wire 1 ! E $end
$var wire 1 " RS $end
$var wire 1 # D4 $end
$var wire 1 $ D5 $end
$var wire 1 % D6 $end
$var wire 1 & D7 $end
$upscope $end
$enddefinitions $end
#0
0!
0"
1#
1$
0%
0&
#10
1!
#20
0!
#30
VCD
out=$(run -I vcd -i "$work/one.vcd" -P hd44780:rs=RS:e=E:d4=D4:d5=D5:d6=D6:d7=D7 -A hd44780=commands 2>"$work/errors") || {
  # Debian 12's libsigrokdecode may abort at Python's shutdown, its output complete.
  grep -q bool_dealloc "$work/errors" || { cat "$work/errors"; echo "FAILED: sigrok-cli"; exit 1; }
}
test "$out" = "hd44780-1: function set: 8-bit, 1 line, 5x8 dots (0x30)" ||
  { echo "$out"; cat "$work/errors"; echo "FAILED: the installed hd44780 decoder did not decode 0x30"; exit 1; }
echo "ok: cmake --install puts hd44780 and ds1620 where sigrok-cli finds them with no setting"
