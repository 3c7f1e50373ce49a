# SPDX-License-Identifier: MIT
# Sourced by the tools/check-* scripts: runs commands as an ordinary user in
# a clean environment, as a new user of the README runs them. Run as root,
# a throwaway user is made for the script's run (and removed at its end);
# run as anyone else, that user runs them as itself.
#
#   ordinary_user_begin WORK   the user (made now when root), its home in WORK
#   ordinary_user_own PATH...  hands PATH (a clone, a folder) to that user
#   as_ordinary_user CMD...    CMD as that user: env -i with PATH and HOME
#                              alone (no locale, no TERM), in a session of
#                              its own (no controlling terminal), stdin
#                              from /dev/null
#   ordinary_user_end          removes the user made by ordinary_user_begin
#
# ordinary_user_name holds the user's name after ordinary_user_begin.

ordinary_user_name=
ordinary_user_home=
ordinary_user_made=no

ordinary_user_begin() {
  local work=$1
  # The user must reach its folders in WORK (mktemp -d makes it 0700).
  chmod a+x "$work"
  if [ "$(id -u)" -ne 0 ]; then
    ordinary_user_name=$(id -un)
    ordinary_user_home=$HOME
    return
  fi
  ordinary_user_name=lptdemo-check-$$
  ordinary_user_home=$work/home
  mkdir -p "$ordinary_user_home"
  useradd --home-dir "$ordinary_user_home" --no-create-home --shell /bin/sh \
    --user-group "$ordinary_user_name"
  ordinary_user_made=yes
  chown "$ordinary_user_name:" "$ordinary_user_home"
}

ordinary_user_own() {
  [ "$ordinary_user_made" = yes ] || return 0
  chown -R "$ordinary_user_name:" "$@"
}

as_ordinary_user() {
  local clean=(env -i "PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin" "HOME=$ordinary_user_home")
  if [ "$ordinary_user_made" = yes ]; then
    setsid --wait runuser -u "$ordinary_user_name" -- "${clean[@]}" "$@" </dev/null
  else
    setsid --wait "${clean[@]}" "$@" </dev/null
  fi
}

ordinary_user_end() {
  [ "$ordinary_user_made" = yes ] || return 0
  userdel "$ordinary_user_name" 2>/dev/null ||
    echo "note: user $ordinary_user_name not removed (still running something?)" >&2
  ordinary_user_made=no
}
