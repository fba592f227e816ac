#!/usr/bin/env bash
# scripts/bench stops when scripts/install-deps fails (the earlier test suite's account still
# usable, say), as the other scripts do, and goes on to the build when it passes: tried in a
# scratch checkout holding the script, a stand-in install-deps and a stand-in cmake that only
# says it ran.
# Usage: bench_checks.sh <source dir>
set -euo pipefail
source_dir="$1"
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"

mkdir -p "$scratch/checkout/scripts" "$scratch/tools"
cp "$source_dir/scripts/bench" "$scratch/checkout/scripts/bench"
cat >"$scratch/tools/cmake" <<'TOOL'
#!/bin/sh
echo "cmake $*" >>"$BENCH_CHECK_LOG"
exit 1
TOOL
chmod +x "$scratch/tools/cmake"

# install-deps's exit status | bench's exit status | what it says | whether it builds
while IFS='|' read -r install expected said builds; do
  printf '#!/bin/sh\necho "install-deps ran" >>"$BENCH_CHECK_LOG"\nexit %s\n' "$install" >"$scratch/checkout/scripts/install-deps"
  log="$scratch/log-$install"
  : >"$log"
  rc=0
  out="$(BENCH_CHECK_LOG="$log" PATH="$scratch/tools:$PATH" bash "$scratch/checkout/scripts/bench" 1 2>&1)" || rc=$?
  [ "$rc" = "$expected" ] || fail "install-deps exits $install: bench exits $rc, expected $expected"
  case "$out" in *"$said"*) ;; *) fail "install-deps exits $install: bench says '$out'" ;; esac
  grep -q '^install-deps ran$' "$log" || fail "install-deps exits $install: it did not run"
  if grep -q '^cmake' "$log"; then built=yes; else built=no; fi
  [ "$built" = "$builds" ] || fail "install-deps exits $install: built $built, expected $builds"
done <<'CASES'
1|1|bench: scripts/install-deps failed; no figures|no
0|0|bench: the benchmarks did not build; no figures|yes
CASES

finish
