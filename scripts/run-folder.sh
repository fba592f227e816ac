# Sourced by the scripts that start programs: a private folder of the run that goes when the run
# ends, however it ends, and programs that end with the run.

# run_folder PREFIX: a private folder (mode 0700) under $TMPDIR or /tmp; sets run_dir to it. A
# watcher with a session of its own makes it and removes it once this script has ended, however
# it ended (a kill included): it waits for the end of a pipe that only this script holds (a
# coprocess's pipe, which bash hands to no other program). Made by the watcher, the folder never
# exists without it: a script killed at any moment leaves none. The watcher holds the folder as
# its working folder, so that the folder's inode cannot be another's meanwhile, and removes the
# name only while it is still that folder: one the script removed itself, and a folder someone
# else made under the same name since, it leaves alone.
run_folder() {
  coproc RUN_WATCH { exec setsid /bin/sh -c "$run_folder_watcher" "${TMPDIR:-/tmp}/$1" 2>/dev/null; }
  if ! read -r run_dir <&"${RUN_WATCH[0]}" || [ -z "$run_dir" ]; then
    echo "run: no folder could be made under ${TMPDIR:-/tmp}" >&2
    return 1
  fi
}
# The watcher: $0 the folder's name without its random end. It says the folder's name on its
# standard output, then waits for the end of its standard input. A short-lived program of the
# script (xauth, say) may still write into the folder while it is removed: the removal is tried
# again while the folder stays.
# shellcheck disable=SC2016
run_folder_watcher='trap "" HUP INT TERM QUIT PIPE
dir="$(mktemp -d "$0-XXXXXX")" && cd -- "$dir" && dir="$(pwd -P)" && made="$(stat -c %d:%i .)" || exit 1
printf "%s\n" "$dir" || :
exec >/dev/null
cat >/dev/null
cd /
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ "$(stat -c %d:%i -- "$dir" 2>/dev/null)" = "$made" ] || exit 0
  rm -rf -- "$dir" 2>/dev/null && exit 0
  sleep 0.2
done'


# tied PROGRAM ARGS...: runs a program that the kernel ends when this script ends (a
# parent-death signal, SIGKILL, set before the program runs and checked against this script's
# pid). Call it in a subshell or with &: it replaces the shell it runs in.
tied() {
  tied_by KILL "$@"
}
# tied_by SIGNAL PROGRAM ARGS...: the same with another signal. An X server takes TERM: killed
# while it starts, it would leave its compiled keymap in the machine's shared folder.
tied_by() {
  local signal="$1"
  shift
  exec setpriv --pdeathsig "$signal" -- /bin/sh -c "$tie_check" "$$" "$@"
}
# What the shell of a tied program runs once its parent-death signal is set: $0 the pid of the
# parent it is tied to, which it checks (a parent gone already ends it at once), then the program.
# shellcheck disable=SC2016
tie_check='[ "$PPID" = "$0" ] || exit 1; exec "$@"'
