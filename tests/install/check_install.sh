#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and checks that every file lands in its usual place,
# that every program has its manual page, and that the desktop entry and the AppStream metainfo
# pass the desktop's own validators.
#   check_install.sh BUILD_DIR WORK_DIR
set -euo pipefail
build="$1"
prefix="$2/prefix"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.kestrel_analyser.Kestrel
expected=(
  bin/kestrel bin/kestrel-analyze bin/kestrel-snapshot
  bin/kestrel-recording-mixer bin/kestrel-terminal-mixer
  share/applications/$id.desktop
  share/icons/hicolor/scalable/apps/$id.svg
  share/metainfo/$id.metainfo.xml
)
programs=(kestrel kestrel-analyze kestrel-snapshot kestrel-recording-mixer kestrel-terminal-mixer)
for program in "${programs[@]}"; do expected+=("share/man/man1/$program.1.gz"); done
status=0
for f in "${expected[@]}"; do
  if [ ! -e "$prefix/$f" ]; then echo "missing: $f"; status=1; fi
done
for f in bin/kestrel bin/kestrel-analyze bin/kestrel-snapshot bin/kestrel-recording-mixer bin/kestrel-terminal-mixer; do
  if [ -e "$prefix/$f" ] && [ ! -x "$prefix/$f" ]; then echo "not executable: $f"; status=1; fi
done
# Each manual page is whole, names its program and this version, and man formats it without a
# warning.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for program in "${programs[@]}"; do
  page="$prefix/share/man/man1/$program.1.gz"
  [ -e "$page" ] || continue
  gzip -t "$page" || { echo "not a whole gzip file: $page"; status=1; continue; }
  zcat "$page" | grep -q "^\.TH \"*${program^^}\"* \"*1\"* .*$version" ||
    { echo "$program.1 does not name $program $version in its title"; status=1; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || { echo "man warns about $program.1: $warnings"; status=1; }
done
desktop-file-validate "$prefix/share/applications/$id.desktop" || status=1
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || status=1
# The entry starts the program it names, and names the icon installed with it.
grep -qx "Exec=kestrel" "$prefix/share/applications/$id.desktop" || { echo "Exec is not kestrel"; status=1; }
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || { echo "Icon is not $id"; status=1; }
exit $status
