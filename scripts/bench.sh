#!/usr/bin/env bash
# Builds the benchmarks of the sprite operations, runs them once and prints
# the ratios that the README's "Speed" section quotes.
#   scripts/bench.sh [NATIVE_BUILD_DIR [WINDOWS_BUILD_DIR]]
# The build folders default to build/native and build/windows (or
# $VARNATHE_BENCH_NATIVE and $VARNATHE_BENCH_WINDOWS); extra configure
# arguments may come in $VARNATHE_BENCH_CONFIGURE.
# - native (release, Google Benchmark): DrawBoxBlur at radius 1, 10, 100 and
#   1000 beside the literal algorithm and a copy-based running-sum blur,
#   ReadWalkBehindIntoSprite beside its bare baseline calls; the fastest of
#   10 repetitions, interleaved in random order.
# - blur_timing, built natively and as a 32-bit Windows program run under
#   wine against VARNATHE.dll: medians of many single calls of DrawBoxBlur.
# - blur_path_timing, built for aarch64-linux-gnu and run under
#   qemu-aarch64 (or $VARNATHE_BENCH_AARCH64): the NEON path against the
#   scalar path in one run, as a ratio only, since emulated time says
#   nothing absolute.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-${VARNATHE_BENCH_NATIVE:-build/native}}
windows=${2:-${VARNATHE_BENCH_WINDOWS:-build/windows}}
aarch64=${VARNATHE_BENCH_AARCH64:-build/bench-aarch64}
read -r -a configure <<<"${VARNATHE_BENCH_CONFIGURE:-}"

cmake --preset native -B "$native" -DVARNATHE_BENCHMARKS=ON "${configure[@]}" >/dev/null
cmake --build "$native" --target sprite_benchmarks blur_timing >/dev/null
cmake --preset windows -B "$windows" -DVARNATHE_BENCHMARKS=ON "${configure[@]}" >/dev/null
cmake --build "$windows" --target blur_timing >/dev/null
cmake --preset aarch64-linux-gnu -B "$aarch64" -DVARNATHE_BENCHMARKS=ON "${configure[@]}" >/dev/null
cmake --build "$aarch64" --target blur_path_timing >/dev/null

results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$native/bench/sprite_benchmarks" --benchmark_repetitions=10 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=csv >/dev/null 2>&1
native_timing=$("$native/bench/blur_timing")
source scripts/wine-env.sh
windows_timing=$(cd "$windows" && WINEDEBUG=-all wine bench/blur_timing.exe VARNATHE.dll | tr -d '\r')

echo "Fastest of 10 interleaved repetitions, microseconds (native release, 640 x 360):"
awk -F, '$1 ~ /_min"$/ { name = $1; gsub(/"|_min/, "", name); printf "  %-28s %10.1f\n", name, $3 }' "$results" |
    sort -t/ -k1,1 -k2n
echo
echo "DrawBoxBlur single calls, microseconds (median, fastest): native, 32-bit DLL under wine:"
paste <(echo "$native_timing") <(echo "$windows_timing") |
    awk '{ printf "  radius %-5s %8.1f %8.1f   %8.1f %8.1f\n", $2, $4, $6, $10, $12 }'
echo
echo "Ratios:"
awk -F, -v native="$native_timing" -v windows="$windows_timing" '
    $1 ~ /_min"$/ { name = $1; gsub(/"|_min/, "", name); time[name] = $3 }
    END {
        split("1 10 100 1000", radii, " ")
        for (i = 1; i <= 4; ++i) {
            r = radii[i]
            printf "  radius %-5s literal / DrawBoxBlur %8.1f x   DrawBoxBlur / copy-based %6.3f\n",
                   r, time["LiteralBlur/" r] / time["DrawBoxBlur/" r],
                   time["DrawBoxBlur/" r] / time["CopyBlur/" r]
        }
        printf "  DrawBoxBlur radius 1000 / radius 1          %6.3f\n",
               time["DrawBoxBlur/1000"] / time["DrawBoxBlur/1"]
        printf "  ReadWalkBehindIntoSprite / baseline calls   %6.3f\n",
               time["ReadWalkBehindIntoSprite"] / time["BaselineCallLoop"]
        n = split(native, nativeLines, "\n")
        split(windows, windowsLines, "\n")
        for (i = 1; i <= n; ++i) {
            split(nativeLines[i], a, " ")
            split(windowsLines[i], b, " ")
            printf "  radius %-5s 32-bit DLL under wine / native %6.3f (medians), %6.3f (fastest)\n",
                   a[2], b[4] / a[4], b[6] / a[6]
        }
        printf "\n"
    }' "$results"

# Under emulation each NEON instruction and each scalar one cost what
# qemu's translation makes of them, not what a processor takes: the ratio
# is that of the emulator, shown as such.
aarch64_timing=$(qemu-aarch64 -L /usr/aarch64-linux-gnu "$aarch64/bench/blur_path_timing")
echo "Box blur paths on aarch64 under qemu-aarch64 (640 x 360, medians of interleaved calls):"
awk '{ printf "  radius %-5s scalar / %s %6.3f\n", $2, $4, $8 / $6 }' <<<"$aarch64_timing"
