#!/usr/bin/env bash
# Builds the libFuzzer targets of the file readers with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each of them for SECONDS seconds on a working copy of the corpus in build-fuzz/corpus.
# Usage: bash scripts/fuzz.sh SECONDS [TARGETS_AT_ONCE]   (TARGETS_AT_ONCE defaults to 1)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: bash scripts/fuzz.sh SECONDS [TARGETS_AT_ONCE]}"
at_once="${2:-1}"
if ! [[ "$seconds" =~ ^[0-9]+$ && "$at_once" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bash scripts/fuzz.sh SECONDS [TARGETS_AT_ONCE]" >&2
    exit 2
fi

# The top-level build needs what the ordinary build needs; the fuzzers need clang and its libFuzzer runtime.
bash "$root/scripts/setup.sh" clang libclang-rt-14-dev

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKORVEL_FUZZ=ON -DKORVEL_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j"$(nproc)"

targets=(header records writes schools)
declare -A max_len=([header]=64 [records]=8192 [writes]=8192 [schools]=4096)

for t in "${targets[@]}"; do
    if [ ! -d "$root/fuzz/corpus/$t" ]; then
        echo "Generuję korpus startowy w fuzz/corpus"
        "$build/fuzz/make_corpus" "$root/fuzz/corpus"
        break
    fi
done

# The write targets sync every input to disk; on tmpfs that costs nothing.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

run_target() {
    local t="$1"
    local work="$build/corpus/$t" artifacts="$build/artifacts/$t/" log="$build/logs/$t.log"
    mkdir -p "$work" "$artifacts" "$build/logs"
    # The committed seeds and regressions are copied, never written to: libFuzzer adds to and trims its first folder.
    for seeds in "$root/fuzz/corpus/$t" "$root/fuzz/regressions/$t"; do
        [ -d "$seeds" ] && find "$seeds" -maxdepth 1 -type f -exec cp -n {} "$work/" \;
    done
    local start=$SECONDS status=0
    "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -max_len="${max_len[$t]}" \
        -print_final_stats=1 -artifact_prefix="$artifacts" "$work" >"$log" 2>&1 || status=$?
    echo "$status $((SECONDS - start))" >"$build/logs/$t.status"
}

for t in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= at_once)); do
        wait -n || true
    done
    echo "Fuzzing $t for $seconds s"
    run_target "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
    read -r status elapsed <"$build/logs/$t.status"
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
    files=$(find "$build/corpus/$t" -type f | wc -l)
    bytes=$(find "$build/corpus/$t" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
    if [ "$status" -eq 0 ]; then
        result="ok"
    else
        result="FAILED (exit $status, see $build/logs/$t.log and $build/artifacts/$t/)"
        failed=1
    fi
    echo "$t: $runs executions in $elapsed s, corpus $files files ($bytes bytes): $result"
done
exit "$failed"
