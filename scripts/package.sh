#!/usr/bin/env bash
# Builds the Debian package korvel_<version>_amd64.deb with CPack in a Release build of its own
# (KORVEL_PACKAGE_BUILD_DIR, by default build-package/), compiled with Debian's hardening flags, and prints the
# package's path as the last line. Install it on each PC with: sudo apt-get install ./korvel_<version>_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" >&2
build="${KORVEL_PACKAGE_BUILD_DIR:-$root/build-package}"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=OFF -DKORVEL_SANITIZE=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build "$build" -j"$(nproc)" >&2
rm -f "$build"/korvel_*.deb
(cd "$build" && cpack -G DEB) >&2
deb=("$build"/korvel_*.deb)
[ -f "${deb[0]}" ] || { echo "CPack made no package in $build" >&2; exit 1; }
echo "${deb[0]}"
