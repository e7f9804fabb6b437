#!/bin/sh
# CI's look at the package: `make deb`, its name, its dependencies and its
# files, then the package unpacked into a temporary root (dpkg -x) and the door
# from there: its --version, the licence in its copyright file, and a scripted
# order through each installed board file, launch.sh finding the unpacked door
# by itself. Needs the test build (make test) for the scripted caller.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build=build-deb
sh scripts/install-deps.sh package
make deb BUILD="$build" JOBS="$jobs"

version=$(sed -n 's/^project(vendaric VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb="$build/vendaric_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "FAILED: no $deb"; ls "$build"/*.deb; exit 1; }
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
case "$depends" in
  *libc6*libstdc++6*) ;;
  *) echo "FAILED: dependencies not worked out from the binary: $depends"; exit 1 ;;
esac
for f in ./usr/bin/vendaric ./usr/share/man/man1/vendaric.1.gz ./usr/share/doc/vendaric/copyright \
         ./usr/share/doc/vendaric/boards.md ./usr/share/vendaric/shop/vendaric.cfg \
         ./usr/share/vendaric/boards/install-xtrn.ini; do
  dpkg-deb --contents "$deb" | grep -q " $f\$" || { echo "FAILED: $f is not in the package"; exit 1; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
"$root/usr/bin/vendaric" --version
grep -q -x "License: Expat" "$root/usr/share/doc/vendaric/copyright" \
  || { echo "FAILED: the package's copyright file names no MIT (Expat) licence"; exit 1; }
VENDARIC_BOARDS="$root/usr/share/vendaric/boards" VENDARIC_DOOR="$root/usr/bin/vendaric" build/board_files_e2e_test
echo "package: $deb checked"
