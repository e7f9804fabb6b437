#!/bin/sh
# CI's look at a reproducible package: the checkout cloned (git clone, so what
# is committed) into two temporary folders at different absolute paths, of
# different lengths and under different umasks, `make deb` and `make
# deb-arm64` in each with one SOURCE_DATE_EPOCH, and each clone's two .deb
# files compared byte for byte with the other's; the door's --version tells
# the day of that SOURCE_DATE_EPOCH. When two differ, the members of the
# archives and the files that differ are listed.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
sh scripts/install-deps.sh package arm64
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
  (cd "$clone" && make deb deb-arm64 JOBS="$jobs" >"$clone.log" 2>&1) ||
    { cat "$clone.log"; echo "FAILED: make deb deb-arm64 in $clone"; exit 1; }
done
said=$("$one/build-package/vendaric" --version)
case "$said" in
  *", built $day") ;;
  *) echo "FAILED: the door says '$said', not built on $day (SOURCE_DATE_EPOCH)"; exit 1 ;;
esac
for deb in "$one"/build-package/vendaric_*_amd64.deb "$one"/build-package-arm64/vendaric_*_arm64.deb; do
  other="$two${deb#"$one"}"
  if ! cmp "$deb" "$other"; then
    for d in "$deb" "$other"; do
      mkdir -p "$d.x" && dpkg-deb -R "$d" "$d.x"
      ar tv "$d"
    done
    diff -r "$deb.x" "$other.x" || true
    echo "FAILED: two clones with one SOURCE_DATE_EPOCH gave different packages: $(basename "$deb")"
    exit 1
  fi
  echo "reproducible: $(basename "$deb") is the same to the byte from $one and $two ($(sha256sum <"$deb" | cut -c1-16))"
done
