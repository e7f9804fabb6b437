#!/bin/sh
# Installs the Debian packages that building and testing the door need.
# Safe to run again: it asks apt only for what is missing.
set -e
packages="cmake make g++ pkg-config libgtest-dev libgmock-dev libvterm-dev libansilove-dev python3-png clang libclang-rt-dev"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
