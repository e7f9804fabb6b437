#!/bin/sh
# CI's ARM look: `make deb-arm64` cross-builds the door for 64-bit ARM (a
# Raspberry Pi) with Debian's g++-aarch64-linux-gnu and Debian's flags for
# arm64 (the package-arm64 preset) and makes the arm64 .deb, its dependencies
# worked out from Debian's arm64 libraries (multiarch). scripts/check-deb.sh
# checks that package as the amd64 one is checked and unpacks it into a
# scratch root, where the aarch64 door runs under qemu-user: its --version,
# then one scripted order driven by the test build's board-file test (make
# test first). Every test with char unsigned, as ARM has it, runs in the
# sanitizer build (scripts/ci-hardening.sh), not in a build of its own here.
# The cross build has no PNG pictures (VENDARIC_PNG=OFF): libansilove is not
# needed to serve callers.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
board_test=build/board_files_e2e_test
[ -x "$board_test" ] || { echo "FAILED: run make test first"; exit 1; }
make deb-arm64 JOBS="$jobs"
set -- build-package-arm64/vendaric_*_arm64.deb
[ $# = 1 ] || { echo "FAILED: not one arm64 package:" "$@"; exit 1; }
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# Under qemu without a sysroot the door loads the arm64 libraries of the
# machine's multiarch packages (libc6:arm64, libstdc++6:arm64): the packages
# its Depends names, as a Pi that installed it would have them.
sh scripts/check-deb.sh "$deb" arm64 "$root" qemu-aarch64
door="$root/usr/bin/vendaric"
wrapper="$root/vendaric-under-qemu"
printf '#!/bin/sh\nexec qemu-aarch64 %s "$@"\n' "$door" > "$wrapper"
chmod +x "$wrapper"
VENDARIC_DOOR="$wrapper" "$board_test" --gtest_filter=BoardFiles.SynchronetInstallXtrnIni
echo "arm64: $deb checked; its door took an order under qemu"
