#!/usr/bin/env bash
# .ci/ftp-tests-as-nobody killed (SIGKILL: nothing of its own clean-up runs) while a suite runs
# as nobody with its FTP server: nothing it started keeps running. (What outlives the kill is
# killed here afterwards, so that a failure leaves nothing either.) Its folder, which a killed run
# leaves to the next run, is removed here as that run would remove it.
# Usage: ftp_as_nobody_checks.sh <source dir> <the build's bin folder>
set -euo pipefail
source_dir="$1"
if [ "$(id -u)" -ne 0 ]; then
  echo "the script switches to nobody: root only"
  exit 77
fi
if [ "$(cd "$2" && pwd -P)" != "$(cd "$source_dir" && pwd -P)/build/default/bin" ]; then
  echo "the script runs the suites of build/default only"
  exit 77
fi
prefix=/tmp/tarnwick-ftp-as-nobody.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

# "pid uid name" of every process below <pid>.
below() {
  ps -e -o pid=,ppid=,uid=,comm= | awk -v top="$1" '{ parent[$1] = $2; uid[$1] = $3; name[$1] = $4 }
    END { for (p in parent) { q = p; while (q in parent && q != top) q = parent[q]; if (q == top && p != top) print p, uid[p], name[p] } }'
}
nobody_uid="$(id -u nobody)"
# Whether the list holds a suite and an FTP server (Python), both as nobody.
both_as_nobody() {
  awk -v u="$nobody_uid" '$2 == u && $3 ~ /_tests$/ { suite = 1 } $2 == u && $3 ~ /^python3/ { server = 1 }
    END { exit !(suite && server) }'
}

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

fails=0
while read -r pid uid name; do
  gone=no
  for _ in $(seq 200); do
    # gone, a zombie, or the pid another program's by now
    if ! read -r line 2>/dev/null <"/proc/$pid/stat"; then gone=yes; break; fi
    state="${line##*) }" && state="${state%% *}"
    n="${line#*(}" && n="${n%)*}"
    if [ "$state" = Z ] || [ "$n" != "$name" ]; then gone=yes; break; fi
    sleep 0.05
  done
  if [ "$gone" = no ]; then
    echo "FAIL: still running after the kill: $name (pid $pid, uid $uid)" >&2
    fails=$((fails + 1))
    kill -KILL "$pid" 2>/dev/null || true
  fi
done <<<"$started"

for old in "$prefix"*; do
  [ -d "$old" ] && [ ! -L "$old" ] && [ "$(stat -c %U "$old")" = nobody ] && [ -f "$old/lock" ] || continue
  if setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups flock -n "$old/lock" true 2>/dev/null; then
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups rm -rf "$old"
  fi
done
[ "$fails" -eq 0 ]
