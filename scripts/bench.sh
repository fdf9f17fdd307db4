#!/usr/bin/env bash
# Builds the benchmark (optimised, no sanitizers) and prints one ratio line per workload and size, then the
# peak memory of the program logged in to a full database and to an empty one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" time libsqlite3-dev
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEL_TESTS=OFF -DKORVEL_BENCH=ON >/dev/null
cmake --build "$build" --target korvel_bench -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
"$build/bench/korvel_bench" "${1:-7}"
peaks=()
for n in 65536 0; do
    out="$(/usr/bin/time -v "$build/bench/korvel_bench" --memory "$n" 2>&1)"
    grep -E "^memory" <<<"$out"
    peaks+=("$(awk '/Maximum resident/ {print $NF}' <<<"$out")")
done
file_kib="$(( (27 + 952 * 65536) / 1024 ))"
# What the full database adds to the peak, against the file's size (the target is at most 0.25).
awk -v full="${peaks[0]}" -v empty="${peaks[1]}" -v file="$file_kib" \
    'BEGIN { printf "memory added %d KiB of a %d KiB file: %.3f of its size\n", full - empty, file, (full - empty) / file }'
# Printing, PDF, CSV and the statistics: ratio lines with wall and processor times, then the PDF of the full list.
cmake --build "$build" --target korvel_report_bench -j"$(nproc)"
"$build/bench/korvel_report_bench" "${1:-7}"
