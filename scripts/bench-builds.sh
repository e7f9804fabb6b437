#!/bin/sh
# The second part of `make bench`: the figures of the door of each build, side
# by side, from each build's own benchmark (vendaric_bench --door drives the
# door of its build): the test build (its own flags, RelWithDebInfo, not
# stripped) and the package build (Debian's flags with every hardening feature
# on, stripped as the .deb ships it). The door's loaded code and data (size)
# are added from the binaries themselves.
#   bench-builds.sh TEST_BUILD PACKAGE_BUILD
set -eu
test_build=$1
package_build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for build in "$test_build" "$package_build"; do
  name=$(echo "$build" | tr / _)
  "$build/vendaric_bench" --door > "$out/$name"
  size -B "$build/vendaric" | awk 'NR == 2 { printf "door code and data (text, data, bss), bytes\t%d\n", $4 }' >> "$out/$name"
done
printf '%-44s %16s %16s\n' "the door of each build" "$test_build" "$package_build"
paste "$out/$(echo "$test_build" | tr / _)" "$out/$(echo "$package_build" | tr / _)" |
  awk -F '\t' '{ if ($1 != $3) { print "bench-builds.sh: the figures do not line up" > "/dev/stderr"; exit 1 }
                 printf "  %-42s %16s %16s\n", $1, $2, $4 }'
