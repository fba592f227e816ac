# Sourced by the check scripts: a scratch folder that goes when the script ends, and failures
# counted, so that every case is tried and the script fails at its end (`finish`) when one did.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fails=0
fail() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }
finish() { [ "$fails" -eq 0 ]; }
