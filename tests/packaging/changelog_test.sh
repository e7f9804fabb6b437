#!/bin/sh
# The changelog in packaging/ is in Debian's form (dpkg-parsechangelog reads
# every entry without a warning), its top entry is the project's version and
# is signed by the package's maintainer, and no entry is newer than the one
# above it: the package's changelog.gz and its control file can never tell two
# stories.
#   changelog_test.sh CHANGELOG VERSION MAINTAINER
set -eu
changelog=$1
version=$2
maintainer=$3
fail() { echo "FAILED: $*"; exit 1; }
warnings=$(dpkg-parsechangelog -l "$changelog" --all 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "dpkg-parsechangelog warns: $warnings"
top=$(dpkg-parsechangelog -l "$changelog" -SVersion)
[ "$top" = "$version" ] || fail "the changelog's top version is $top, the project's $version"
signed=$(dpkg-parsechangelog -l "$changelog" -SMaintainer)
[ "$signed" = "$maintainer" ] || fail "the top entry is signed '$signed', the package's maintainer is '$maintainer'"
previous=""
for stamp in $(dpkg-parsechangelog -l "$changelog" --all -STimestamp); do
  [ -z "$previous" ] || [ "$stamp" -le "$previous" ] || fail "an entry is newer than the one above it"
  previous=$stamp
done
echo "the changelog's top entry is $version, by $maintainer"
