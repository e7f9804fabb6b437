#!/bin/sh
# CI's look at the package: `make deb`, its name, its dependencies and its
# files, then the package unpacked into a temporary root (dpkg -x) and the door
# from there: its --version and its manual page tell the package's version, the
# licence is in its copyright file, and it takes a scripted order through each
# installed board file, launch.sh finding the unpacked door by itself. The
# package is made from the test build (make test first), whose door is the one
# a door-only build makes: nothing is compiled again for it.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build=build
[ -x "$build/board_files_e2e_test" ] || { echo "FAILED: run make test first"; exit 1; }
sh scripts/install-deps.sh package
rm -f "$build"/vendaric_*.deb
make deb BUILD="$build" JOBS="$jobs"

arch=$(dpkg --print-architecture)
set -- "$build"/vendaric_*_"$arch".deb
[ $# = 1 ] && [ -f "$1" ] || { echo "FAILED: not one package for $arch:" "$@"; exit 1; }
deb=$1
version=$(dpkg-deb --field "$deb" Version)
[ "$deb" = "$build/vendaric_${version}_${arch}.deb" ] || { echo "FAILED: $deb for version $version"; exit 1; }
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
said=$("$root/usr/bin/vendaric" --version)
echo "$said"
case "$said" in
  "vendaric $version, built "*) ;;
  *) echo "FAILED: the packaged door says '$said', the package is $version"; exit 1 ;;
esac
gzip -dc "$root/usr/share/man/man1/vendaric.1.gz" | grep -q "^\.TH VENDARIC 1 \"[^\"]*\" \"vendaric $version\"" ||
  { echo "FAILED: the packaged manual page does not tell version $version"; exit 1; }
grep -q -x "License: Expat" "$root/usr/share/doc/vendaric/copyright" \
  || { echo "FAILED: the package's copyright file names no MIT (Expat) licence"; exit 1; }
VENDARIC_BOARDS="$root/usr/share/vendaric/boards" VENDARIC_DOOR="$root/usr/bin/vendaric" build/board_files_e2e_test
echo "package: $deb checked"
