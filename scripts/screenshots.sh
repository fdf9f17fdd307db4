#!/usr/bin/env bash
# Takes the README's pictures of the register window under Xvfb, in Polish, at scale 1 and at QT_SCALE_FACTOR=2
# (the second set ends in "_scale2"), into docs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" xvfb
build="${KORVEL_BUILD_DIR:-$root/build-test}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON -DKORVEL_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target make_screenshots
export LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8 ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/make_screenshots" "$root/docs"
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 2732x1536x24" "$build/tests/make_screenshots" "$root/docs" _scale2
