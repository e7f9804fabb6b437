#!/bin/sh
# The include graph against the layering table (scripts/check-includes.py):
# the project's own src/ passes; a small tree with an arrow up, a circle and a
# tool that includes the tools' table fails, naming each of them.
#   include_graph_test.sh SOURCE_DIR
set -eu
source=$1
check="python3 $source/scripts/check-includes.py"
fail() { echo "FAILED: $*" >&2; exit 1; }

$check "$source/src" || fail "the project's src/ breaks the layering (above)"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/ordering" "$tree/screens" "$tree/tools" "$tree/doorkit/base"
echo '#include "screens/menu.h"' > "$tree/ordering/form.cpp"
echo '' > "$tree/screens/menu.h"
printf '#include "doorkit/base/b.h"\n' > "$tree/doorkit/base/a.h"
printf '#include "doorkit/base/a.h"\n' > "$tree/doorkit/base/b.h"
echo '#include "tools/sysop_tools.h"' > "$tree/tools/orders.cpp"
echo '#include "tools/orders.h"' > "$tree/tools/sysop_tools.h"
echo '' > "$tree/tools/orders.h"
if out=$($check "$tree"); then fail "a tree with faults passed"; fi
for fault in "ordering/form.cpp includes screens/menu.h: ordering may not include screens" \
             "a circle: doorkit/base/a.h -> doorkit/base/b.h -> doorkit/base/a.h" \
             "tools/orders.cpp includes tools/sysop_tools.h, the table that includes every tool"; do
  echo "$out" | grep -qxF "$fault" || fail "not named: $fault (got: $out)"
done
echo "ok"
