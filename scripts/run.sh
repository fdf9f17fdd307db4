#!/usr/bin/env bash
# Builds the program and starts it. The data folder beside the executable is made here, never by the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
mkdir -p "$root/build/data"
exec "$root/build/korvel" "$@"
