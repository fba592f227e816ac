#!/usr/bin/env bash
# The suite's font table and the launcher's painting on a desktop that has more fonts than
# scripts/install-deps installs (an office suite's, a user's own): fonts in the user's font
# folders, which the machine's own fontconfig reads, change nothing the suite sees.
# Usage: fonts_elsewhere_checks.sh <platform_tests> <core_tests>
set -euo pipefail
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# A user's fonts: each of the machine's fonts once more under a name of its own (an office
# suite's Liberation and Carlito among them where the machine has them).
mkdir -p "$scratch/home/.fonts" "$scratch/data/fonts" "$scratch/cache"
n=0
while IFS= read -r file; do
  n=$((n + 1))
  cp "$file" "$scratch/home/.fonts/office-$n.${file##*.}"
  [ "$n" -lt 40 ] || break
done < <(find /usr/share/fonts -type f \( -name '*.ttf' -o -name '*.otf' \) | sort)
cp "$scratch/home/.fonts/office-1."* "$scratch/data/fonts/"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
unset FONTCONFIG_FILE FONTCONFIG_PATH
"$1" --gtest_filter='Font.*' --gtest_brief=1
"$2" --gtest_filter='LauncherTest.PaintsTheBandTheConnectionLightAndTheBrand' --gtest_brief=1
