# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/test and scripts/run: install what the build needs, configure and build.
# Works on a bare Debian 12 as root: every dependency is a Debian package, installed only when
# it is missing.

KESTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# What the programs need to build (the `run` preset: no tests, no benchmarks) and to show their
# text: a bare Debian has no font at all, and Qt then draws no text. FFTW is the measurements'
# double-precision transform.
KESTREL_RUN_PACKAGES=(
  g++ make cmake ninja-build pkg-config
  libsndfile1-dev libpng-dev libpulse-dev libfftw3-dev
  qt6-base-dev fonts-liberation2
)

# Packages the build and the whole test suite need: the benchmarks' references, a PulseAudio
# server, and for the window's end-to-end test an X server, a keyboard, screenshots and a window
# to cover it with, and a second sans-serif face (DejaVu) for the window's font fallback test;
# the desktop's validators for the installed entry and metainfo; and what
# builds and checks the Debian package, and writes the manual pages from the programs' --help;
# clang and its runtime libraries for the fuzzers, llvm for their symbolizer; debootstrap for the
# check that scripts/run works on a bare Debian.
KESTREL_PACKAGES=(
  "${KESTREL_RUN_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  libkissfft-dev
  pulseaudio pulseaudio-utils
  xvfb xdotool x11-utils imagemagick fonts-dejavu-core
  desktop-file-utils appstream
  dpkg-dev lintian file help2man
  clang libclang-rt-14-dev llvm
  debootstrap
)

kestrel_missing_packages() {
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      printf '%s\n' "$pkg"
    fi
  done
}

kestrel_ensure_packages() {
  local missing
  mapfile -t missing < <(kestrel_missing_packages "$@")
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "== Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# kestrel_build PRESET [TARGET...]: configure (once) and build.
kestrel_build() {
  local preset="$1"
  shift
  cd "$KESTREL_ROOT"
  cmake --preset "$preset" >/dev/null
  if [ "$#" -gt 0 ]; then
    cmake --build --preset "$preset" --target "$@"
  else
    cmake --build --preset "$preset"
  fi
}
