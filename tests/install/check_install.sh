#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that every file lands in its usual place and
# that the desktop entry and the AppStream metainfo pass the desktop's own validators.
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
status=0
for f in "${expected[@]}"; do
  if [ ! -e "$prefix/$f" ]; then echo "missing: $f"; status=1; fi
done
for f in bin/kestrel bin/kestrel-analyze bin/kestrel-snapshot bin/kestrel-recording-mixer bin/kestrel-terminal-mixer; do
  if [ -e "$prefix/$f" ] && [ ! -x "$prefix/$f" ]; then echo "not executable: $f"; status=1; fi
done
desktop-file-validate "$prefix/share/applications/$id.desktop" || status=1
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || status=1
# The entry starts the program it names, and names the icon installed with it.
grep -qx "Exec=kestrel" "$prefix/share/applications/$id.desktop" || { echo "Exec is not kestrel"; status=1; }
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || { echo "Icon is not $id"; status=1; }
exit $status
