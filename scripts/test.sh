#!/usr/bin/env bash
# Checks the layout of the sources, builds the Debian package and checks it, builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer and warnings as errors, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cd "$root"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror \
    || { echo "The files above differ from .clang-format: run clang-format -i on them." >&2; exit 1; }
build="${KORVEL_BUILD_DIR:-$root/build-test}"
# The package comes from a Release build of its own beside the test build, never from the sanitized one.
deb="$(KORVEL_PACKAGE_BUILD_DIR="$build-package" bash "$root/scripts/package.sh")"
bash "$root/scripts/check_package.sh" "$deb"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON -DKORVEL_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
