#!/bin/sh
# Installs the npm packages of tests/terminals/ (xterm.js, pinned by its
# package-lock.json) for the end-to-end tests on real terminals, once: again
# only when the lockfile is newer than what is installed. npm takes what its
# cache holds before it asks the registry.
# When they cannot be installed, CI (CI set) fails here; elsewhere it warns and
# the tests that need them say they are skipped and why.
set -e
dir="$(dirname "$0")/../tests/terminals"
installed="$dir/node_modules/.package-lock.json"
if [ -f "$dir/node_modules/@xterm/headless/package.json" ] && [ "$installed" -nt "$dir/package-lock.json" ]; then
  exit 0
fi
if command -v npm >/dev/null 2>&1 &&
   (cd "$dir" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error); then
  exit 0
fi
if [ -n "$CI" ]; then
  echo "install-test-terminals.sh: npm ci in tests/terminals failed: the tests on xterm.js cannot run" >&2
  exit 1
fi
echo "install-test-terminals.sh: warning: npm ci in tests/terminals failed; the tests on xterm.js will be skipped" >&2
