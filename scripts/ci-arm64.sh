#!/bin/sh
# CI's ARM look: the door cross-built for 64-bit ARM (a Raspberry Pi) with
# Debian's g++-aarch64-linux-gnu (the arm64 preset), then one scripted order of
# that build run under qemu-user, driven by the test build's board-file test
# (make test first). Every test with char unsigned, as ARM has it, runs in the
# sanitizer build (scripts/ci-hardening.sh), not in a build of its own here.
# The cross-build has no PNG pictures (VENDARIC_PNG=OFF): libansilove is not
# needed to serve callers.
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
build=build-arm64
sh scripts/install-deps.sh arm64
cmake --preset arm64 -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target vendaric
file "$build/vendaric" 2>/dev/null || true

sysroot=/usr/aarch64-linux-gnu
door=$(pwd)/$build/vendaric
qemu-aarch64 -L "$sysroot" "$door" --version
wrapper=$(pwd)/$build/vendaric-under-qemu
printf '#!/bin/sh\nexec qemu-aarch64 -L %s %s "$@"\n' "$sysroot" "$door" > "$wrapper"
chmod +x "$wrapper"
VENDARIC_DOOR="$wrapper" build/board_files_e2e_test --gtest_filter=BoardFiles.SynchronetInstallXtrnIni
echo "arm64: the cross-built door took an order under qemu"
