#!/usr/bin/env bash
# .ci/ftp-tests-as-nobody killed (SIGKILL: nothing of its own clean-up runs):
#   suite: while a suite runs as nobody with its FTP server: nothing it started keeps running;
#   copy:  while it copies the suites into its folder, and at moments of its start before that:
#          nothing it started keeps running, and what it leaves is the user's alone and unlocked,
#          so that the next run removes it (as it removes what an earlier form of the script
#          left).
# (What outlives the kill is killed here afterwards, so that a failure leaves nothing either.)
# Its folder, which a killed run leaves to the next run, is removed here as that run removes it.
# Usage: ftp_as_nobody_checks.sh <source dir> <the build's bin folder> suite|copy
set -euo pipefail
source_dir="$1"
case_name="$3"
if [ "$(id -u)" -ne 0 ]; then
  echo "needs root: the script switches to nobody, which only root can do"
  exit 77
fi
if [ "$(cd "$2" && pwd -P)" != "$(cd "$source_dir" && pwd -P)/build/default/bin" ]; then
  echo "the script runs the suites of build/default only"
  exit 77
fi
# shellcheck source=/dev/null
. "$source_dir/.ci/ftp-tests-as-nobody"
: "${prefix:?}"
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"
log="$scratch/log"

# "pid uid name" of every process below <pid>.
below() {
  ps -e -o pid=,ppid=,uid=,comm= | awk -v top="$1" '{ parent[$1] = $2; uid[$1] = $3; name[$1] = $4 }
    END { for (p in parent) { q = p; while (q in parent && q != top) q = parent[q]; if (q == top && p != top) print p, uid[p], name[p] } }'
}
nobody_uid="$(id -u nobody)"

# Whether each of the "pid uid name" lines on the standard input is gone (a zombie, or the pid
# another program's by now) within a minute (a loaded machine has been seen to take seconds over
# a killed process); one that is not is named and killed.
all_gone() {
  local pid uid name line state n gone
  while read -r pid uid name; do
    [ -n "$pid" ] || continue
    gone=no
    for _ in $(seq 1200); do
      if ! read -r line 2>/dev/null <"/proc/$pid/stat"; then gone=yes; break; fi
      state="${line##*) }" && state="${state%% *}"
      n="${line#*(}" && n="${n%)*}"
      if [ "$state" = Z ] || [ "$n" != "$name" ]; then gone=yes; break; fi
      sleep 0.05
    done
    if [ "$gone" = no ]; then
      fail "still running after the kill: $name (pid $pid, uid $uid)"
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
}

# The run folders there are now.
folders() { for d in "$prefix"*; do [ -e "$d" ] && echo "$d"; done; true; }

# What a killed run left: the user's alone, and gone after the next run's clean-up. A folder
# that is locked is a live run's (this machine's other checkouts may test the script meanwhile):
# nothing of the killed run is left to hold a lock. Another run's clean-up may be removing a
# leftover meanwhile (holding its lock): it is given up to a minute to be gone. A folder found
# unlocked may also be another checkout's run in the moment between making its folder and
# locking it: one locked still after that minute is such a run's, and is left to it.
left_for_the_next_run() {
  local when="$1" before="$2" d new leftovers=()
  new="$(comm -13 <(printf '%s\n' "$before") <(folders))"
  for d in $new; do
    unlocked "$d" || continue
    leftovers+=("$d")
    if [ -n "$(find "$d" ! -user nobody -print -quit)" ]; then
      fail "$when: $d holds what the user does not own: $(find "$d" ! -user nobody -printf '%u %p, ' | head -c 300)"
    fi
  done
  remove_leftovers
  for d in "${leftovers[@]}"; do
    for _ in $(seq 1200); do
      { [ -e "$d" ] && ! unlocked "$d"; } || break
      sleep 0.05
    done
    if [ -e "$d" ] && unlocked "$d"; then
      fail "$when: the next run leaves $d: $(find "$d" -printf '%u %m %p, ' | head -c 300)"
      rm -rf -- "$d"
    fi
  done
}

case "$case_name" in
suite)
  # Whether the list holds a suite and an FTP server (Python), both as nobody.
  both_as_nobody() {
    awk -v u="$nobody_uid" '$2 == u && $3 ~ /_tests$/ { suite = 1 } $2 == u && $3 ~ /^python3/ { server = 1 }
      END { exit !(suite && server) }'
  }
  before="$(folders)"
  bash "$source_dir/.ci/ftp-tests-as-nobody" >"$log" 2>&1 &
  script=$!
  # Up to the first FTP server of a suite, as nobody.
  started=""
  for _ in $(seq 1200); do
    started="$(below "$script")"
    both_as_nobody <<<"$started" && break
    kill -0 "$script" 2>/dev/null || break
    sleep 0.1
  done
  if ! both_as_nobody <<<"$started"; then
    kill -KILL "$script" 2>/dev/null || true
    echo "FAIL: no suite ran its FTP server as nobody:" >&2
    cat "$log" >&2
    exit 1
  fi
  # The suite and its time bound are stopped first, so that none of them ends by finishing its
  # work meanwhile: only a kill can end them now.
  while read -r pid uid name; do
    case "$name" in *_tests | timeout) kill -STOP "$pid" 2>/dev/null || true ;; esac
  done <<<"$started"
  kill -KILL "$script"
  wait "$script" 2>/dev/null || true
  all_gone <<<"$started"
  left_for_the_next_run "killed while a suite ran" "$before"
  ;;
copy)
  # What an earlier form of the script left, killed during its copy as root or while a suite ran
  # as the user: removed by the next run once the lock file in it is free, kept while it is held.
  # Each is made aside and renamed onto a fresh empty folder of that form (which no clean-up
  # takes, having no lock file) with its lock held already where it is to be held: another
  # checkout's run removing leftovers meanwhile never finds it unlocked before its time, and may
  # remove an unheld one itself (a removal under way, its lock held or its lock file gone, is
  # given up to a minute to end).
  for owner in root nobody; do
    for held in yes no; do
      staged="$scratch/earlier"
      mkdir -m 700 "$staged"
      : >"$staged/lock"
      mkdir "$staged/run" && : >"$staged/run/core_tests"
      chown -R "$owner" "$staged"
      if [ "$held" = yes ]; then exec {holder}<"$staged/lock" && flock -n "$holder"; fi
      d="$(mktemp -d /tmp/tarnwick-ftp-as-nobody.XXXXXXXXXX)"
      mv -T -- "$staged" "$d"
      remove_leftovers
      if [ "$held" = yes ]; then
        [ -e "$d/run/core_tests" ] || fail "an earlier run's folder ($owner's) whose lock is held was removed"
        exec {holder}<&-
      else
        for _ in $(seq 1200); do
          { [ -e "$d" ] && ! unlocked "$d/lock"; } || break
          sleep 0.05
        done
        [ ! -e "$d" ] || fail "an earlier run's folder left as $owner stays"
      fi
      rm -rf -- "$d"
    done
  done
  # Killed at moments of its start (each time is the moment of the kill).
  for at in 0 0.02 0.05 0.1 0.2 0.3 0.5; do
    before="$(folders)"
    bash "$source_dir/.ci/ftp-tests-as-nobody" >"$log" 2>&1 &
    script=$!
    sleep "$at"
    started="$(below "$script")"
    kill -KILL "$script"
    wait "$script" 2>/dev/null || true
    all_gone <<<"$started"
    left_for_the_next_run "killed after $at s" "$before"
  done
  # Killed during its copy: the end that reads (root's) stops itself a megabyte into it, with a
  # tar found first on the path (in the scratch folder, which the user cannot reach: the user's
  # end is the system's tar), so that the copy is seen in its middle however slowly the machine
  # lets this look; the other end is stopped where it is, so that only the kill ends them.
  mkdir "$scratch/held"
  cat >"$scratch/held/tar" <<EOF
#!/bin/sh
exec $(command -v tar) --checkpoint=100 --checkpoint-action=exec='kill -s STOP \$PPID' "\$@"
EOF
  chmod 700 "$scratch/held/tar"
  # Whether a child of <pid> runs tar and is stopped.
  stopped_tar() {
    local p line
    for p in $(pgrep -P "$1" -x tar); do
      read -r line 2>/dev/null <"/proc/$p/stat" || continue
      line="${line##*) }"
      [ "${line%% *}" = T ] && return 0
    done
    return 1
  }
  before="$(folders)"
  PATH="$scratch/held:$PATH" bash "$source_dir/.ci/ftp-tests-as-nobody" >"$log" 2>&1 &
  script=$!
  copying=""
  for _ in $(seq 3000); do
    if stopped_tar "$script"; then
      pkill -STOP -P "$script" || true
      copying="$(below "$script")"
      break
    fi
    kill -0 "$script" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$copying" ]; then
    kill -KILL "$script" 2>/dev/null || true
    echo "FAIL: the copy was not seen:" >&2
    cat "$log" >&2
    exit 1
  fi
  kill -KILL "$script"
  wait "$script" 2>/dev/null || true
  all_gone <<<"$copying"
  left_for_the_next_run "killed during its copy" "$before"
  ;;
*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
finish
