# Sourced by the scripts that start programs: a private folder of the run that goes when the run
# ends, however it ends, and programs that end with the run.

# run_folder PREFIX: makes a private folder (mode 0700) under $TMPDIR or /tmp and sets run_dir to
# it. A watcher with a session of its own removes it once this script has ended, however it
# ended (a kill included): it waits for the end of a pipe that only this script holds. It holds
# the folder as its working folder, so that the folder's inode cannot be another's meanwhile,
# and removes the name only while it is still that folder: one the script removed itself, and a
# folder someone else made under the same name since, it leaves alone.
run_folder() {
  run_dir="$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")"
  run_dir="$(cd -- "$run_dir" && pwd -P)"
  local made
  made="$(stat -c %d:%i -- "$run_dir")"
  # Started in the folder (a process substitution starts where the shell is), it holds it from
  # before this returns.
  cd -- "$run_dir"
  exec {run_watch}> >(exec setsid /bin/sh -c "$run_folder_watcher" "$run_dir" "$made" >/dev/null 2>&1)
  cd - >/dev/null
}
# The watcher: $0 the folder, $1 its device and inode.
# shellcheck disable=SC2016
run_folder_watcher='[ "$(stat -c %d:%i .)" = "$1" ] || exit 0
trap "" HUP INT TERM QUIT
cat >/dev/null
cd /
[ "$(stat -c %d:%i -- "$0" 2>/dev/null)" = "$1" ] && exec rm -rf -- "$0"'


# tied PROGRAM ARGS...: runs a program that the kernel ends when this script ends (a
# parent-death signal, set before the program runs and checked against this script's pid).
# Call it in a subshell or with &: it replaces the shell it runs in.
tied() {
  exec {run_watch}>&- setpriv --pdeathsig KILL -- /bin/sh -c '[ "$PPID" = "$0" ] || exit 1; exec "$@"' "$$" "$@"
}
