#!/bin/sh
# The check behind the hand-kept source lists (cmake/listed_sources.cmake): on
# a small tree of its own it stops, naming each .cpp under src/, tests/ or
# bench/ that no list holds and each listed file that is not there; on a tree
# whose lists match its files it passes.
#   listed_sources_test.sh CMAKE SOURCE_DIR
set -eu
cmake=$1
source=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir -p "$tree/cmake" "$tree/src/kit" "$tree/tests/kit" "$tree/bench" "$tree/docs"
for f in src/main.cpp src/kit/kit.cpp src/kit/forgotten.cpp tests/kit/kit_test.cpp \
         tests/kit/forgotten_test.cpp bench/bench_main.cpp docs/not_code.cpp; do
  echo "int x;" > "$tree/$f"
done
cat > "$tree/cmake/sources.cmake" <<'LISTS'
vendaric_sources(core src/kit
  kit.cpp
  gone.cpp
)
vendaric_sources(door src
  main.cpp
)
vendaric_sources(tests tests/kit
  kit_test.cpp
)
LISTS
check() { "$cmake" -DROOT="$tree" -P "$source/cmake/listed_sources.cmake" 2>&1; }

if out=$(check); then fail "a tree with unlisted files passed: $out"; fi
for f in src/kit/forgotten.cpp tests/kit/forgotten_test.cpp bench/bench_main.cpp src/kit/gone.cpp; do
  printf '%s\n' "$out" | grep -q -x " *$f" || fail "$f is not named: $out"
done
for f in src/kit/kit.cpp src/main.cpp tests/kit/kit_test.cpp docs/not_code.cpp; do
  ! printf '%s\n' "$out" | grep -q -e "$f" || fail "$f is named, though listed or outside: $out"
done

# Listed in full, the same tree passes.
rm "$tree/src/kit/forgotten.cpp" "$tree/tests/kit/forgotten_test.cpp"
sed -i 's/^  gone.cpp$//' "$tree/cmake/sources.cmake"
printf 'vendaric_sources(bench bench\n  bench_main.cpp\n)\n' >> "$tree/cmake/sources.cmake"
out=$(check) || fail "a fully listed tree stopped: $out"

# And the project's own tree as it stands.
out=$("$cmake" -DROOT="$source" -P "$source/cmake/listed_sources.cmake" 2>&1) || fail "$out"
echo "the source check names each unlisted and each missing file"
