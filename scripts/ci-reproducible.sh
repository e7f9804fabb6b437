#!/bin/sh
# CI's look at a reproducible package: the checkout cloned (git clone, so what
# is committed) into two temporary folders at different absolute paths, of
# different lengths and under different umasks, `make deb` in each with one
# SOURCE_DATE_EPOCH, and the two .deb files compared byte for byte; the door's
# --version tells the day of that SOURCE_DATE_EPOCH. When they differ, the
# members of the archives and the files that differ are listed.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
sh scripts/install-deps.sh package
# A time that is not the changelog's, so the build is seen to take this one.
SOURCE_DATE_EPOCH=1700000000
export SOURCE_DATE_EPOCH
day="Nov 14 2023"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
one="$scratch/one/vendaric"
two="$scratch/a/much/longer/path/to/the/second/clone/vendaric"
(umask 022 && git clone -q . "$one")
(umask 002 && git clone -q . "$two")
for clone in "$one" "$two"; do
  (cd "$clone" && make deb JOBS="$jobs" >"$clone.log" 2>&1) || { cat "$clone.log"; echo "FAILED: make deb in $clone"; exit 1; }
done
set -- "$one"/build-package/vendaric_*.deb
deb_one=$1
deb_two="$two/build-package/$(basename "$deb_one")"
said=$("$one/build-package/vendaric" --version)
case "$said" in
  *", built $day") ;;
  *) echo "FAILED: the door says '$said', not built on $day (SOURCE_DATE_EPOCH)"; exit 1 ;;
esac
if ! cmp "$deb_one" "$deb_two"; then
  for deb in "$deb_one" "$deb_two"; do
    mkdir -p "$deb.x" && dpkg-deb -R "$deb" "$deb.x"
    ar tv "$deb"
  done
  diff -r "$deb_one.x" "$deb_two.x" || true
  echo "FAILED: two clones with one SOURCE_DATE_EPOCH gave different packages"
  exit 1
fi
echo "reproducible: $(basename "$deb_one") is the same to the byte from $one and $two ($(sha256sum <"$deb_one" | cut -c1-16))"
