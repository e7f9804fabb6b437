#!/bin/sh
# `cmake --install` into a staging root: the door, its manual page, the
# documents, the shop template, the board files and the notification examples land under the prefix and
# nowhere else, and the installed door runs.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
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
for f in bin/vendaric share/man/man1/vendaric.1.gz share/doc/vendaric/boards.md \
         share/doc/vendaric/configuration.md share/doc/vendaric/copyright share/doc/vendaric/README.md \
         share/vendaric/shop/vendaric.cfg share/vendaric/shop/items/mug.txt \
         share/vendaric/boards/install-xtrn.ini share/vendaric/boards/enigma-menu.hjson \
         share/vendaric/boards/launch.sh share/vendaric/notify/mail.sh share/vendaric/notify/webhook.sh; do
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
echo "installed under $prefix: $(cd "$p" && find . -type f | wc -l) files; $version"
