#!/bin/sh
# The manual page renders without a warning from man or groff, names every
# option and every tool the door's own --help lists, and tells the version the
# door's --version tells (both are written from the project's one version).
#   man_page_test.sh DOOR MAN_PAGE
set -eu
door=$1
page=$2
warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "FAILED: man warns:"; echo "$warnings"; exit 1; }
text=$(LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
missing=""
for option in $("$door" --help | grep -o -e '--[a-z]*' | sort -u); do
  printf '%s\n' "$text" | grep -q -e "$option" || missing="$missing $option"
done
for tool in $("$door" --help | sed -n 's/^  vendaric \([a-z-]*\) .*/\1/p'); do
  printf '%s\n' "$text" | grep -q -e "^ *$tool " || missing="$missing $tool"
done
for section in SYNOPSIS OPTIONS SUBCOMMANDS CONFIGURATION FILES "EXIT STATUS" SIGNALS; do
  printf '%s\n' "$text" | grep -q -x "$section" || missing="$missing section:$section"
done
[ -z "$missing" ] || { echo "FAILED: the manual page lacks:$missing"; exit 1; }
version=$("$door" --version | sed -n 's/^vendaric \([0-9][0-9.]*\), built .*/\1/p')
header=$(sed -n 's/^\.TH VENDARIC 1 "[^"]*" "vendaric \([^"]*\)".*/\1/p' "$page")
[ -n "$version" ] && [ "$header" = "$version" ] ||
  { echo "FAILED: the manual page tells version '$header', --version '$version'"; exit 1; }
echo "the manual page renders cleanly, covers every option and tool, and tells version $version"
