#!/bin/sh
# CI's look at the package: `make deb` makes it from the package build (the
# package preset, build-package: Debian's flags with every hardening feature
# on), scripts/check-deb.sh checks it and unpacks it into a temporary root, and
# every line of hardening-check on the packaged door is yes. The tests of the
# test build (make test first) then drive the packaged door: the installed tree
# of the package build (tests/packaging/install_test.sh) and a scripted order
# through each installed board file, launch.sh finding the unpacked door by
# itself.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
board_test=build/board_files_e2e_test
[ -x "$board_test" ] || { echo "FAILED: run make test first"; exit 1; }
make deb JOBS="$jobs"
arch=$(dpkg --print-architecture)
set -- build-package/vendaric_*_"$arch".deb
[ $# = 1 ] || { echo "FAILED: not one package for $arch:" "$@"; exit 1; }
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
sh scripts/check-deb.sh "$deb" "$arch" "$root"
door="$root/usr/bin/vendaric"

# hardening-check finds stack clash protection only in the probe loop of a
# stack allocation of run-time size, which the door has none of: its
# "unknown" is taken when the door probes each page of its larger frames
# (sub rsp,0x1000 then or [rsp],0x0), as -fstack-clash-protection makes it.
hardening=$(hardening-check "$door" || true)
echo "$hardening"
echo "$hardening" | sed 1d | while IFS= read -r line; do
  case "$line" in
    *": yes"*) ;;
    *"Stack clash protection: unknown, no -fstack-clash-protection instructions found")
      objdump -d -M intel --no-show-raw-insn "$door" | grep -A1 "sub *rsp,0x1000$" |
        grep -q "or *QWORD PTR \[rsp\],0x0" || { echo "FAILED: the door has no stack probes"; exit 1; } ;;
    *) echo "FAILED: hardening-check: $line"; exit 1 ;;
  esac
done

sh tests/packaging/install_test.sh build-package . "$board_test"
VENDARIC_BOARDS="$root/usr/share/vendaric/boards" VENDARIC_DOOR="$door" "$board_test"
echo "package: $deb checked"
