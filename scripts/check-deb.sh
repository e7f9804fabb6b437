#!/bin/sh
# The checks a .deb must pass, for amd64 (scripts/ci-package.sh) and arm64
# (scripts/ci-arm64.sh) alike: its name and architecture, its files, lintian
# with no error and no warning; then the package unpacked into ROOT (dpkg -x):
# a door built for that architecture, each library it links held by a package
# of that architecture that Depends names (so Depends was worked out from the
# binary, and follows what it links), and the unpacked door's --version,
# manual page, changelog and copyright file telling the package's version and
# licence. RUNNER... runs the door (qemu
# for another architecture); the caller then drives the unpacked door itself.
#   check-deb.sh DEB ARCH ROOT [RUNNER...]
set -eu
deb=$1
arch=$2
root=$3
shift 3
fail() { echo "FAILED: $deb: $*"; exit 1; }
[ -f "$deb" ] || fail "no such package"
version=$(dpkg-deb --field "$deb" Version)
[ "$(basename "$deb")" = "vendaric_${version}_${arch}.deb" ] || fail "the name is not vendaric_${version}_${arch}.deb"
[ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] || fail "Architecture is not $arch"
dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb")
printf '%s\n' "$contents"
depends=$(dpkg-deb --field "$deb" Depends)
for f in ./usr/bin/vendaric ./usr/share/man/man1/vendaric.1.gz ./usr/share/doc/vendaric/copyright \
         ./usr/share/doc/vendaric/changelog.gz ./usr/share/doc/vendaric/boards.md \
         ./usr/share/vendaric/shop/vendaric.cfg ./usr/share/vendaric/boards/install-xtrn.ini \
         ./usr/share/lintian/overrides/vendaric; do
  printf '%s\n' "$contents" | grep -q " $f\$" || fail "$f is not in the package"
done

# lintian's own verdict: no E: and no W: line (I: lines are shown, not failed).
said=$(lintian --info "$deb" 2>&1 | grep -v -e '^N:' -e 'running with root privileges' || true)
printf 'lintian:\n%s\n' "${said:-  (nothing to say)}"
printf '%s\n' "$said" | grep -q -e '^E:' -e '^W:' && fail "lintian reports errors or warnings"

mkdir -p "$root"
dpkg -x "$deb" "$root"
door="$root/usr/bin/vendaric"
for soname in $(readelf -d "$door" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  owners=$(dpkg -S "*/$soname" 2>/dev/null | sed -n "s/^\([^:,]*\):$arch: .*/\1/p" | sort -u)
  [ -n "$owners" ] || fail "no $arch package holds $soname, which the door links"
  named=""
  for owner in $owners; do
    case ", $depends, " in *", $owner "* | *", $owner,"* | *"| $owner "*) named=$owner ;; esac
  done
  [ -n "$named" ] || fail "the door links $soname (of $owners), which Depends does not name: $depends"
done
case "$arch" in
  amd64) machine="x86-64" ;;
  arm64) machine="ARM aarch64" ;;
  *) machine="" ;;
esac
file "$door" | grep -q "ELF 64-bit LSB pie executable, $machine" || fail "the door is not a $arch PIE: $(file "$door")"
said=$("$@" "$door" --version)
echo "$said"
case "$said" in
  "vendaric $version, built "*) ;;
  *) fail "the packaged door says '$said', the package is $version" ;;
esac
gzip -dc "$root/usr/share/man/man1/vendaric.1.gz" | grep -q "^\.TH VENDARIC 1 \"[^\"]*\" \"vendaric $version\"" ||
  fail "the packaged manual page does not tell version $version"
gzip -dc "$root/usr/share/doc/vendaric/changelog.gz" | head -n 1 | grep -q "^vendaric ($version) " ||
  fail "the packaged changelog's top entry is not version $version"
grep -q -x "License: Expat" "$root/usr/share/doc/vendaric/copyright" ||
  fail "the package's copyright file names no MIT (Expat) licence"
