#!/bin/sh
# CI's second look at the door: the whole test suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer with char unsigned, as ARM has
# it (the sanitize preset: a byte above 127 read as negative shows up in every
# part), in its own build folder, then every fuzz target for a short time
# (FUZZ_SECONDS each, 20 unless told).
set -eu
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
make test-asan JOBS="$jobs"
make fuzz JOBS="$jobs" FUZZ_SECONDS="${FUZZ_SECONDS:-20}"
