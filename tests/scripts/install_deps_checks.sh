#!/usr/bin/env bash
# What scripts/install-deps does about the earlier test suite's leftovers, tried on a passwd file
# and a dpkg database of a scratch folder: never on the machine's own accounts or packages.
# Usage: install_deps_checks.sh <source dir> recognised|removed|in-use|ftp-service
set -euo pipefail
source_dir="$1"
case_name="$2"
# shellcheck source=checks.sh
. "$(dirname "$0")/checks.sh"
# shellcheck source=/dev/null
source "$source_dir/scripts/install-deps"

# A system root holding the given passwd lines, with the files userdel also edits.
make_root() {
  local root="$scratch/root-$RANDOM$RANDOM"
  mkdir -p "$root/etc"
  printf 'root:x:0:0:root:/root:/bin/bash\n%s\nbob:x:1000:1000::/home/bob:/bin/bash\n' "$1" >"$root/etc/passwd"
  printf 'root:*:19000:0:99999:7:::\ntarnftp:$6$salt$hash:19000:0:99999:7:::\nbob:*:19000:0:99999:7:::\n' >"$root/etc/shadow"
  printf 'root:x:0:\ntarnftp:x:990:\nbob:x:1000:\n' >"$root/etc/group"
  printf 'root:*::\ntarnftp:!::\nbob:!::\n' >"$root/etc/gshadow"
  echo "$root"
}

ours='tarnftp:x:990:990::/:/bin/sh'
case "$case_name" in
recognised)
  # name, home and shell as the earlier suite made them; anything else is someone else's
  while IFS='|' read -r expected line; do
    root="$(make_root "$line")"
    got="$(earlier_test_account "$root")"
    [ "$got" = "$expected" ] || fail "'$line': got '$got', expected '$expected'"
  done <<'CASES'
tarnftp|tarnftp:x:990:990::/:/bin/sh
tarnftp|tarnftp:x:990:990:FTP test account:/:/bin/sh
|tarnftp:x:990:990::/home/tarnftp:/bin/sh
|tarnftp:x:990:990::/:/bin/bash
|tarnftp:x:990:990::/:/usr/sbin/nologin
|tarnftp:x:990:990::/home/tarnftp:/usr/sbin/nologin
|tarnftp:x:990:990::/:
|tarnftp2:x:990:990::/:/bin/sh
|xtarnftp:x:990:990::/:/bin/sh
|Tarnftp:x:990:990::/:/bin/sh
|daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin
CASES
  [ -z "$(earlier_test_account "$scratch/no-such-root")" ] || fail "a missing passwd file names an account"
  # closed as install-deps closes it (no shell, password locked, expired on day 1): still ours;
  # the same shell with the password open or another expiry date is not
  while IFS='|' read -r expected shadow; do
    root="$(make_root 'tarnftp:x:990:990::/:/usr/sbin/nologin')"
    sed -i "s|^tarnftp:.*|$shadow|" "$root/etc/shadow"
    got="$(earlier_test_account "$root")"
    [ "$got" = "$expected" ] || fail "closed, '$shadow': got '$got', expected '$expected'"
  done <<'CASES'
tarnftp|tarnftp:!$6$salt$hash:19000:0:99999:7::1:
tarnftp|tarnftp:!:19000:0:99999:7::1:
tarnftp|tarnftp:*:19000:0:99999:7::1:
|tarnftp:$6$salt$hash:19000:0:99999:7::1:
|tarnftp:!$6$salt$hash:19000:0:99999:7:::
|tarnftp:!$6$salt$hash:19000:0:99999:7::20000:
|tarnftp:!$6$salt$hash:19000:0:99999:7::11:
CASES
  # someone else's tarnftp is left alone, with nothing said
  root="$(make_root 'tarnftp:x:990:990::/home/tarnftp:/bin/bash')"
  cp "$root/etc/passwd" "$scratch/before"
  out="$(remove_earlier_test_account "$root" 2>&1)"
  [ -z "$out" ] || fail "someone else's account: said '$out'"
  cmp -s "$root/etc/passwd" "$scratch/before" || fail "someone else's account was changed"
  ;;
removed)
  if [ "$(id -u)" -ne 0 ]; then
    echo "userdel edits a passwd file as root only"
    exit 77
  fi
  root="$(make_root "$ours")"
  out="$(remove_earlier_test_account "$root" 2>&1)"
  [ "$out" = "install-deps: removed the account tarnftp that the earlier test suite made." ] || fail "said '$out'"
  grep -q '^tarnftp:' "$root/etc/passwd" "$root/etc/shadow" && fail "the account is still there"
  grep -q '^root:' "$root/etc/passwd" && grep -q '^bob:' "$root/etc/passwd" || fail "other accounts went too"
  [ -z "$(earlier_test_account "$root")" ] || fail "still recognised"
  out="$(remove_earlier_test_account "$root" 2>&1)"
  [ -z "$out" ] || fail "a second run said '$out'"
  ;;
in-use)
  # userdel refuses (on a machine: a process still runs as the account, which userdel checks on
  # the machine's own root only; here the group file it must also edit cannot be opened): the
  # account is closed all the same, said so, and the run goes on
  if [ "$(id -u)" -ne 0 ]; then
    echo "usermod and userdel edit a passwd file as root only"
    exit 77
  fi
  root="$(make_root "$ours")"
  rm "$root/etc/group" && mkdir "$root/etc/group"
  status=0
  out="$(remove_earlier_test_account "$root" 2>&1)" || status=$?
  [ "$status" -eq 0 ] || fail "closed but not removed: ended with $status"
  last="$(printf '%s\n' "$out" | tail -n 1)"
  [ "$last" = 'install-deps: closed the account tarnftp that the earlier test suite made (password locked, expired, no shell) but could not remove it: remove it with "userdel tarnftp" once no process runs as it.' ] ||
    fail "closed but not removed: said '$out'"
  grep -qx 'tarnftp:x:990:990::/:/usr/sbin/nologin' "$root/etc/passwd" || fail "no shell taken: $(grep '^tarnftp:' "$root/etc/passwd")"
  grep -qx 'tarnftp:!$6$salt$hash:19000:0:99999:7::1:' "$root/etc/shadow" || fail "not locked and expired: $(grep '^tarnftp:' "$root/etc/shadow")"
  grep -q '^bob:x:1000:1000::/home/bob:/bin/bash$' "$root/etc/passwd" || fail "another account was changed"
  # still recognised, so that the next run removes it once it can
  [ "$(earlier_test_account "$root")" = tarnftp ] || fail "the closed account is not recognised"
  rm -r "$root/etc/group" && printf 'root:x:0:\ntarnftp:x:990:\nbob:x:1000:\n' >"$root/etc/group"
  out="$(remove_earlier_test_account "$root" 2>&1)" || fail "the next run failed: '$out'"
  grep -q '^tarnftp:' "$root/etc/passwd" "$root/etc/shadow" && fail "the next run left it"

  # neither closed nor removed (the account files are locked by a live program, this one): said, and
  # the run ends with a failure
  root="$(make_root "$ours")"
  echo "$$" >"$root/etc/passwd.lock"
  status=0
  out="$(remove_earlier_test_account "$root" 2>&1)" || status=$?
  [ "$status" -ne 0 ] || fail "still usable: ended with 0"
  last="$(printf '%s\n' "$out" | tail -n 1)"
  [ "$last" = 'install-deps: the account tarnftp that the earlier test suite made is still there and usable: close it with "usermod --lock --expiredate 1 --shell /usr/sbin/nologin tarnftp" and remove it with "userdel tarnftp".' ] ||
    fail "still usable: said '$out'"
  grep -qx "$ours" "$root/etc/passwd" || fail "the locked files were changed"
  ;;
ftp-service)
  # dpkg's database with vsftpd in each state: only an installed one is named
  while IFS='|' read -r status named; do
    db="$scratch/dpkg-$RANDOM$RANDOM"
    mkdir -p "$db"
    printf 'Package: vsftpd\nStatus: %s\nMaintainer: m\nDescription: d\nVersion: 3.0.3-13\nArchitecture: amd64\n\n' "$status" >"$db/status"
    out="$(name_earlier_ftp_service "$db" 2>&1)"
    if [ "$named" = yes ]; then
      [ "$out" = 'install-deps: vsftpd is installed, whose FTP service takes local logins on every address; nothing here needs it: remove it with "apt-get purge vsftpd".' ] ||
        fail "$status: said '$out'"
    else
      [ -z "$out" ] || fail "$status: said '$out'"
    fi
  done <<'CASES'
install ok installed|yes
hold ok installed|yes
install ok half-configured|yes
deinstall ok config-files|no
purge ok not-installed|no
CASES
  db="$scratch/dpkg-empty"
  mkdir -p "$db"
  : >"$db/status"
  [ -z "$(name_earlier_ftp_service "$db" 2>&1)" ] || fail "a database without vsftpd names it"
  ;;
*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
finish
