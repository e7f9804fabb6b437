#!/bin/sh
# Installs the Debian packages the project needs, by what it is for:
#   run      building the door itself (make run, make install, make deb)
#   test     building and running every test (make test): run's and more,
#            the real terminals the end-to-end tests drive (Node.js and npm
#            for xterm.js, pyte, tmux, VTE through Python's GObject bindings
#            on an Xvfb display)
#   package  building and checking the .deb (make deb, scripts/ci-package.sh,
#            scripts/ci-reproducible.sh): dpkg-dev (dpkg-buildflags,
#            dpkg-shlibdeps), lintian, devscripts (hardening-check)
#   arm64    the ARM cross-build, its .deb (make deb-arm64) and its run under
#            qemu (scripts/ci-arm64.sh): Debian's arm64 libraries come through
#            multiarch (dpkg --add-architecture arm64), so that dpkg-shlibdeps
#            finds the packages the arm64 door links; libsodium has no
#            cross package, so its arm64 package comes the same way
#   fuzz     the fuzz targets on clang's libFuzzer (make fuzz): run's and clang
# With no word: test. Safe to run again: it asks apt only for what is missing.
set -e
run="cmake make g++ libansilove-dev libsodium-dev"
test="$run dpkg-dev pkg-config libgtest-dev libgmock-dev libvterm-dev python3-png man-db hjson-go nodejs npm python3-pyte tmux faketime logrotate systemd python3-gi gir1.2-vte-2.91 xvfb"
package="$run dpkg-dev file lintian devscripts"
arm64="cmake make g++-aarch64-linux-gnu qemu-user file dpkg-dev libc6:arm64 libstdc++6:arm64 libsodium-dev:arm64"
fuzz="$run clang libclang-rt-dev"
packages=""
for need in ${@:-test}; do
  case "$need" in
    run) packages="$packages $run" ;;
    test) packages="$packages $test" ;;
    package) packages="$packages $package" ;;
    arm64) packages="$packages $arm64" ;;
    fuzz) packages="$packages $fuzz" ;;
    *) echo "install-deps.sh: unknown need '$need' (run, test, package, arm64, fuzz)" >&2; exit 64 ;;
  esac
done
if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
case " $packages " in
  *:arm64*)
    dpkg --print-foreign-architectures | grep -q -x arm64 || $sudo dpkg --add-architecture arm64 ;;
esac
missing=""
for p in $packages; do
  case " $missing " in *" $p "*) continue ;; esac
  # A Node.js built elsewhere brings its own npm (and conflicts with Debian's).
  [ "$p" = npm ] && command -v npm >/dev/null 2>&1 && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $missing
