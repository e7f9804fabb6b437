#!/bin/sh
# make deb and make deb-arm64: the package build of a preset (package or
# package-arm64) configured, its door built with Debian's flags, and the .deb
# made from it by CPack.
#   build-deb.sh PRESET BUILD_DIR JOBS
# SOURCE_DATE_EPOCH, unless given, is the time of the changelog's top entry, as
# Debian's own tools take it: the door's build date and every time in the
# archive come from it, so the same source gives the same .deb to the byte.
set -eu
cd "$(dirname "$0")/.."
preset=$1
build=$2
jobs=$3
case "$preset" in
  package) sh scripts/install-deps.sh package ;;
  package-arm64) sh scripts/install-deps.sh package arm64 ;;
  *) echo "build-deb.sh: unknown preset '$preset' (package, package-arm64)" >&2; exit 64 ;;
esac
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog -STimestamp)}
export SOURCE_DATE_EPOCH
cmake --preset "$preset" -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target vendaric
rm -f "$build"/vendaric_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/vendaric_*.deb
