#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the build (cpack -G DEB) into a fresh directory and checks that it
# holds every installed file, that its dependencies were computed from the binaries, and that
# lintian finds no error in it.
#   check_package.sh BUILD_DIR WORK_DIR
set -euo pipefail
build="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/kestrel_*.deb)
id=org.kestrel_analyser.Kestrel
status=0
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in usr/bin/kestrel usr/bin/kestrel-analyze usr/bin/kestrel-snapshot \
         usr/bin/kestrel-recording-mixer usr/bin/kestrel-terminal-mixer \
         usr/share/applications/$id.desktop usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/metainfo/$id.metainfo.xml usr/share/doc/kestrel/copyright \
         usr/share/doc/kestrel/changelog.gz \
         usr/share/man/man1/kestrel.1.gz usr/share/man/man1/kestrel-analyze.1.gz \
         usr/share/man/man1/kestrel-snapshot.1.gz usr/share/man/man1/kestrel-recording-mixer.1.gz \
         usr/share/man/man1/kestrel-terminal-mixer.1.gz; do
  grep -qx "./$f" <<<"$contents" || { echo "missing from the package: $f"; status=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
# The libraries' packages, and the fonts the window's captions are laid out for.
for pkg in libqt6widgets6 libpulse0 libsndfile1 libpng16-16 libc6 fonts-liberation2; do
  grep -q "$pkg" <<<"$depends" || { echo "Depends lacks $pkg: $depends"; status=1; }
done
# The licence, in the machine-readable form Debian reads.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/kestrel/copyright >"$work/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$work/copyright" || { echo "copyright is not in the machine-readable format"; status=1; }
grep -qx 'License: GPL-3+' "$work/copyright" || { echo "copyright does not say GPL-3+"; status=1; }
# Errors fail, and so does a program without its manual page; other warnings are shown.
lintian --tag-display-limit 0 "$deb" 2>/dev/null | tee "$work/lintian.log" || true
if grep -q '^E:' "$work/lintian.log"; then status=1; fi
if grep -Eq 'no-manual-page|manpage-has-' "$work/lintian.log"; then status=1; fi
exit $status
