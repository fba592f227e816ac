#!/usr/bin/env bash
# scripts/run-folder.sh's folder watcher: a run's folder goes when the run is killed, also while
# the folder is being made, and a folder the run removed itself is not removed again by name:
# whatever someone made under that name since stays.
# Usage: run_folder_checks.sh <source dir>
set -euo pipefail
source_dir="$1"
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"

# Whether a watcher of that folder still runs (its folder is among its arguments).
watcher_runs() { grep -qsaF -- "$1" /proc/[0-9]*/cmdline; }
# Up to a minute: on a loaded machine the kernel has been seen to hold a process it has just made
# for more than ten seconds.
wait_until() {
  local i
  for i in $(seq 1200); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# A run that makes its folder (and, with "removes", removes it itself), tells its name and waits
# to be killed. Sets run and folder.
start_run() {
  local said="$scratch/said-$RANDOM$RANDOM"
  mkfifo "$said"
  TMPDIR="$scratch" bash -c '. "$1"; run_folder tarnwick-check
    if [ "$2" = removes ]; then rm -rf -- "$run_dir"; fi
    echo "$run_dir" >"$3"
    while :; do read -r _ || :; done </dev/zero' _ "$source_dir/scripts/run-folder.sh" "$1" "$said" &
  run=$!
  read -r folder <"$said"
}

# killed: its folder goes
start_run keeps
[ -d "$folder" ] || fail "no folder was made"
kill -KILL "$run"
wait "$run" 2>/dev/null || true
wait_until test ! -e "$folder" || fail "the killed run's folder stays"

# removed by the run itself, then made again by someone else: the watcher leaves it
start_run removes
[ ! -e "$folder" ] || fail "the run did not remove its folder"
mkdir "$folder"
echo theirs >"$folder/file"
kill -KILL "$run"
wait "$run" 2>/dev/null || true
wait_until eval '! watcher_runs "$folder"' || fail "the watcher does not end"
[ "$(cat "$folder/file" 2>/dev/null)" = theirs ] || fail "the watcher removed a folder it did not make"
rm -rf "$folder"

# killed at any moment of making its folder: none stays (each time is the moment of the kill)
mkdir "$scratch/early"
for at in 0 0.001 0.002 0.003 0.005 0.008 0.01 0.015 0.02 0.03 0.05; do
  TMPDIR="$scratch/early" bash -c '. "$1"; run_folder tarnwick-check
    while :; do read -r _ || :; done </dev/zero' _ "$source_dir/scripts/run-folder.sh" &
  run=$!
  sleep "$at"
  kill -KILL "$run"
  wait "$run" 2>/dev/null || true
  wait_until eval '[ -z "$(ls -A "$scratch/early")" ]' || fail "killed after $at s: its folder stays"
done

finish
