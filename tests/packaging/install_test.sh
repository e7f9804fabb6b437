#!/bin/sh
# `cmake --install` into a staging root: the door, its manual page, the
# documents, the shop template, the board files, the notification examples
# and the files for running a shop land under the prefix and nowhere else;
# the installed door runs, man finds its page from the PATH, the copyright
# file states the MIT licence, and the installed board files take an order
# through the installed door (launch.sh finding it by itself). BOARD_TEST,
# the board files' test program, is the build's own unless given (the
# package build has no tests of its own).
#   install_test.sh BUILD_DIR SOURCE_DIR [BOARD_TEST]
set -eu
build=$1
source=$2
board_test=${3:-$build/board_files_e2e_test}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/opt/vendaric-test
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAILED: $*" >&2; exit 1; }

# Nothing outside the prefix.
outside=$(cd "$root" && find . -mindepth 1 \( -path "./${prefix#/}" -prune \) -o -print | grep -v -x -e . \
  -e ./opt || true)
[ -z "$outside" ] || fail "written outside the prefix: $outside"

p="$root$prefix"
for f in bin/vendaric share/man/man1/vendaric.1.gz share/doc/vendaric/changelog.gz share/doc/vendaric/boards.md \
         share/doc/vendaric/configuration.md share/doc/vendaric/copyright share/doc/vendaric/README.md \
         share/vendaric/shop/vendaric.cfg share/vendaric/shop/items/mug.txt \
         share/vendaric/boards/install-xtrn.ini share/vendaric/boards/enigma-menu.hjson \
         share/vendaric/boards/wwiv-chain.txt share/vendaric/boards/mystic-menu.txt \
         share/vendaric/boards/launch.sh share/vendaric/notify/mail.sh share/vendaric/notify/webhook.sh \
         share/vendaric/ops/vendaric.logrotate share/vendaric/ops/vendaric.cron \
         share/vendaric/ops/vendaric-orders.service; do
  [ -f "$p/$f" ] || fail "missing $f"
done
[ -x "$p/bin/vendaric" ] || fail "bin/vendaric is not executable"
[ -x "$p/share/vendaric/boards/launch.sh" ] || fail "launch.sh is not executable"
for f in mail.sh webhook.sh; do
  [ -x "$p/share/vendaric/notify/$f" ] || fail "notify/$f is not executable"
done
[ ! -e "$p/share/vendaric/shop/orders.log" ] || fail "an order log was installed with the template"
cmp -s "$source/examples/shop/vendaric.cfg" "$p/share/vendaric/shop/vendaric.cfg" || fail "the shop differs"

version=$("$p/bin/vendaric" --version)
case "$version" in
  "vendaric "[0-9]*", built "*) ;;
  *) fail "--version of the installed door: $version" ;;
esac

# The licence, in Debian's machine-readable form, with the MIT (Expat) text.
copyright="$p/share/doc/vendaric/copyright"
head -n 1 "$copyright" | grep -q -x "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  || fail "the copyright file is not in Debian's machine-readable form"
grep -q -x "License: Expat" "$copyright" || fail "the copyright file names no MIT (Expat) licence"
grep -q "Permission is hereby granted, free of charge" "$copyright" || fail "the copyright file lacks the licence text"
grep -q "the MIT licence" "$copyright" || fail "the copyright file does not say MIT"

# With PREFIX/bin on the PATH, man finds the page under PREFIX/share/man.
if command -v man >/dev/null 2>&1; then
  found=$(PATH="$p/bin:$PATH" man -w vendaric 2>/dev/null || true)
  [ "$found" = "$p/share/man/man1/vendaric.1.gz" ] || fail "man -w vendaric with $prefix/bin on the PATH: '$found'"
fi

# The installed launch.sh runs the installed door without being told where it
# is: a drop file that is not there gets the door's own report (53), not the
# shell's 127.
status=0
out=$(VENDARIC= VENDARIC_CONFIG="$p/share/vendaric/shop/vendaric.cfg" \
      "$p/share/vendaric/boards/launch.sh" "$root/no-such-node/DOOR.SYS" 1 2>&1 </dev/null) || status=$?
[ "$status" = 53 ] || fail "installed launch.sh ended with $status: $out"
printf '%s\n' "$out" | grep -q -x "vendaric: $root/no-such-node/DOOR.SYS: No such file or directory" \
  || fail "installed launch.sh did not reach the door: $out"

# Every installed board file takes an order through the installed door.
if [ -x "$board_test" ]; then
  VENDARIC_BOARDS="$p/share/vendaric/boards" VENDARIC_DOOR="$p/bin/vendaric" \
    "$board_test" --gtest_brief=1 >/dev/null || fail "the installed board files failed their test"
fi
echo "installed under $prefix: $(cd "$p" && find . -type f | wc -l) files; $version"
