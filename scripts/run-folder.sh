# Sourced by the scripts that start programs: a private folder of the run that goes when the run
# ends, however it ends, and programs that end with the run.

# run_folder PREFIX: makes a private folder (mode 0700) under $TMPDIR or /tmp and sets run_dir to
# it. A watcher with a session of its own removes it once this script has ended, however it
# ended (a kill included): it waits for the end of a pipe that only this script holds.
run_folder() {
  run_dir="$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")"
  exec {run_watch}> >(exec setsid /bin/sh -c 'trap "" HUP INT TERM QUIT; cat >/dev/null; rm -rf -- "$0"' \
    "$run_dir" >/dev/null 2>&1)
}

# tied PROGRAM ARGS...: runs a program that the kernel ends when this script ends (a
# parent-death signal, set before the program runs and checked against this script's pid).
# Call it in a subshell or with &: it replaces the shell it runs in.
tied() {
  exec {run_watch}>&- setpriv --pdeathsig KILL -- /bin/sh -c '[ "$PPID" = "$0" ] || exit 1; exec "$@"' "$$" "$@"
}
