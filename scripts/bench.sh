#!/usr/bin/env bash
# Builds the benchmarks of the sprite operations, runs them once and prints
# the processor's model, the blur paths it runs, and the goal table, one row
# "measure | this run | goal" for each goal of bench/goals.txt (what bounds
# each is docs/speed.md).
#   scripts/bench.sh [NATIVE_BUILD_DIR [WINDOWS_BUILD_DIR]]
# The build folders default to build/native and build/windows (or
# $VARNATHE_BENCH_NATIVE and $VARNATHE_BENCH_WINDOWS); extra configure
# arguments may come in $VARNATHE_BENCH_CONFIGURE.
# - native (release, Google Benchmark): DrawBoxBlur on contiguous sprites of
#   640 x 360, 1920 x 1080, 4096 x 4096 (and 4104 x 4096) at radius 1, 10,
#   101 and 1000, beside two in-place read-and-write sweeps of the sprite and
#   cv::blur on one thread; the blur on each vector path the processor
#   runs, through the plugin's own boxBlurOnPath (both passes and each
#   alone, rows aligned to 64 bytes and 16 bytes past); DrawBoxBlur on
#   the stand-in's sprite of one block
#   per row beside the literal algorithm and a copy-based running-sum blur;
#   ReadWalkBehindIntoSprite beside its bare baseline calls, made from a
#   shared library as the plugin makes them (a call from a library into the
#   program can cost more than one within it) and from the program itself.
#   The fastest of 10 repetitions, interleaved in random order.
# - blur_timing, built natively and as a 32-bit Windows program run under
#   wine against VARNATHE.dll: medians and the fastest of many single calls,
#   the two programs taking turns three times.
# - blur_path_timing, built for aarch64-linux-gnu and run under
#   qemu-aarch64 (or $VARNATHE_BENCH_AARCH64): the NEON path against the
#   scalar path in one run, as a ratio only, since emulated time says
#   nothing absolute.
# OpenCV (Debian's libopencv-dev) is installed here when missing: only the
# benchmark program links it, and nothing else needs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
native=${1:-${VARNATHE_BENCH_NATIVE:-build/native}}
windows=${2:-${VARNATHE_BENCH_WINDOWS:-build/windows}}
aarch64=${VARNATHE_BENCH_AARCH64:-build/bench-aarch64}
read -r -a configure <<<"${VARNATHE_BENCH_CONFIGURE:-}"

if ! dpkg-query -W -f='${Status}' libopencv-dev 2>/dev/null | grep -q 'install ok installed'; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
        libopencv-dev >/dev/null
fi

cmake --preset native -B "$native" -DVARNATHE_BENCHMARKS=ON "${configure[@]}" >/dev/null
cmake --build "$native" --target sprite_benchmarks blur_timing blur_path_timing >/dev/null
cmake --preset windows -B "$windows" -DVARNATHE_BENCHMARKS=ON "${configure[@]}" >/dev/null
cmake --build "$windows" --target blur_timing >/dev/null
cmake --preset aarch64-linux-gnu -B "$aarch64" -DVARNATHE_BENCHMARKS=ON "${configure[@]}" >/dev/null
cmake --build "$aarch64" --target blur_path_timing >/dev/null
if ! "$native/bench/sprite_benchmarks" --benchmark_list_tests | grep -q '^CvBlur/'; then
    echo "bench.sh: sprite_benchmarks was built without OpenCV" >&2
    exit 1
fi

results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$native/bench/sprite_benchmarks" --benchmark_repetitions=10 --benchmark_min_time=0.1 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=csv >/dev/null 2>&1
# The native and the Windows timing programs take turns, three runs each, so
# that a busy spell of this shared machine falls on both alike; each case
# keeps its lowest median and its fastest call over the runs.
# Where the native library takes a faster path than the 32-bit DLL has
# (AVX-512 on 64-bit builds only), the native AVX2 path takes turns too, so
# that the DLL can be set beside the same instruction set.
read -r -a paths <<<"$("$native/bench/blur_path_timing" paths)"
native_avx2=no
if [[ " ${paths[*]} " == *" AVX2 "* && "${paths[-1]}" != AVX2 ]]; then
    native_avx2=yes
fi
source scripts/wine-env.sh
native_runs=""
native_avx2_runs=""
windows_runs=""
for _ in 1 2 3; do
    native_runs+=$("$native/bench/blur_timing")$'\n'
    if [ "$native_avx2" = yes ]; then
        native_avx2_runs+=$("$native/bench/blur_timing" "$native/libagsvarnathe.so" 301 AVX2)$'\n'
    fi
    windows_runs+=$(cd "$windows" && WINEDEBUG=-all wine bench/blur_timing.exe VARNATHE.dll |
                    tr -d '\r')$'\n'
done
best_of_runs() {
    awk '$1 == "size" {
             key = $2 " " $4
             if (!(key in median)) { order[++n] = key }
             if (!(key in median) || $6 < median[key]) median[key] = $6
             if (!(key in fastest) || $8 < fastest[key]) fastest[key] = $8
         }
         END {
             for (i = 1; i <= n; ++i) {
                 split(order[i], k, " ")
                 printf "size %s radius %s median_us %s fastest_us %s\n", k[1], k[2],
                        median[order[i]], fastest[order[i]]
             }
         }'
}
native_timing=$(best_of_runs <<<"$native_runs")
native_avx2_timing=$native_timing
if [ "$native_avx2" = yes ]; then
    native_avx2_timing=$(best_of_runs <<<"$native_avx2_runs")
fi
windows_timing=$(best_of_runs <<<"$windows_runs")

echo "Fastest of 10 interleaved repetitions, microseconds (native release):"
awk -F, '$1 ~ /_min"$/ { name = $1; gsub(/"|_min/, "", name); printf "  %-30s %11.1f\n", name, $3 }' \
    "$results" | sort -t/ -k1,1 -k2n -k3n -k4n
echo
echo "DrawBoxBlur single calls on contiguous sprites, microseconds:"
echo "                             native             32-bit DLL under wine    wine / native"
echo "                        median   fastest       median   fastest      median  fastest"
paste -d' ' <(echo "$native_timing") <(echo "$windows_timing") |
    awk '{ printf "  %-9s r%-5s %9.1f %9.1f    %9.1f %9.1f     %7.3f %7.3f\n",
                  $2, $4, $6, $8, $14, $16, $14 / $6, $16 / $8 }'
echo
# The machine: its model, as the figures are ratios of this one run on it,
# and the blur paths it runs.
model=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
family=$(lscpu | sed -n 's/^CPU family: *//p' | head -n 1)
model_number=$(lscpu | sed -n 's/^Model: *//p' | head -n 1)
echo "Processor: ${model:-unknown} (family ${family:-?}, model ${model_number:-?}; $(nproc) processors here)"
echo "Blur paths it runs: ${paths[*]:1:${#paths[@]}-3}; DrawBoxBlur takes ${paths[-1]}"
echo
awk -F, -v native="$native_timing" -v nativeAvx2="$native_avx2_timing" -v windows="$windows_timing" \
    -v taken="${paths[-1]}" -v goals=bench/goals.txt '
    function row(what, value, goal) {
        printf "  %-78s | %7.3f | <= %-5s %s\n", what, value, goal, value <= goal + 0 ? "met" : "NOT met"
    }
    function missing(what, goal, why) {
        printf "  %-78s | %7s | <= %-5s %s\n", what, "n/a", goal, why
    }
    # The worst ratio of the 32-bit DLL under wine to the given native
    # timings over every size and radius, in w, and where, in at.
    function worstAgainst(timings,    n, i, nativeLines, windowsLines, p, q, ratio) {
        n = split(timings, nativeLines, "\n")
        split(windows, windowsLines, "\n")
        w = 0; at = ""
        for (i = 1; i <= n; ++i) {
            split(nativeLines[i], p, " ")
            split(windowsLines[i], q, " ")
            ratio = q[8] / p[8]
            if (ratio > w) { w = ratio; at = p[2] " r" p[4] }
        }
    }
    # Whether the benchmark was run; where it was not, why, in why.
    function ran(name,    part) {
        if (name in time) return 1
        split(name, part, "/")
        if (part[1] == "BlurOnPath" || part[1] == "AlignedBlur") {
            why = "(this processor does not run " part[2] ")"
        } else {
            why = "(no benchmark " name ")"
        }
        return 0
    }
    # One goal of bench/goals.txt: its measure, its bound and how it is
    # computed (the forms that file describes).
    function goal(what, bound, how,    names, radii, n, i, over, under, ratio) {
        if (how == "worst wine / native AVX2") {
            worstAgainst(nativeAvx2)
            row(what " (" at ")", w, bound)
        } else if (how ~ /^max over r = /) {
            sub(/^max over r = /, "", how)
            split(how, names, " of ")
            n = split(names[1], radii, ", ")
            split(names[2], names, " / ")
            w = 0; at = ""
            for (i = 1; i <= n; ++i) {
                over = names[1]; under = names[2]
                sub(/\/r$/, "/" radii[i], over)
                sub(/\/r$/, "/" radii[i], under)
                if (!ran(over) || !ran(under)) { missing(what, bound, why); return }
                ratio = time[over] / time[under]
                if (ratio > w) { w = ratio; at = radii[i] }
            }
            row(what " (" taken ", at r" at ")", w, bound)
        } else if (split(how, names, " / ") == 2) {
            if (ran(names[1]) && ran(names[2])) {
                row(what, time[names[1]] / time[names[2]], bound)
            } else {
                missing(what, bound, why)
            }
        } else {
            print "bench.sh: " goals ": cannot compute \"" how "\"" > "/dev/stderr"
            failed = 1
        }
    }
    $1 ~ /_min"$/ { name = $1; gsub(/"|_min/, "", name); time[name] = $3 }
    END {
        small = "640/360"; large = "4096/4096"
        sweepsSmall = "TwoSweeps/" small; sweepsLarge = "TwoSweeps/" large
        a = "BlurOnPath/AVX2/"; z = "BlurOnPath/AVX-512/"
        printf "  %-78s | %7s | %s\n", "measure (bench/goals.txt)", "this run", "goal"
        while ((getline line < goals) > 0) {
            if (line ~ /^#/ || line == "") continue
            if (split(line, field, "\t") != 3) {
                print "bench.sh: " goals ": not three fields: " line > "/dev/stderr"
                failed = 1
                continue
            }
            goal(field[1], field[2], field[3])
            ++goalCount
        }
        if (!goalCount) {
            print "bench.sh: no goals in " goals > "/dev/stderr"
            failed = 1
        }
        split("1 10 101 1000", radii, " ")
        printf "\nAlso (no goal):\n"
        worstAgainst(native)
        printf "  32-bit DLL under wine / native DrawBoxBlur (%s), worst (%s)  %7.3f\n", taken, at, w
        printf "  640x360 r10: DrawBoxBlur (%s) / two sweeps                       %7.3f\n", taken,
               time["DrawBoxBlur/" small "/10"] / time[sweepsSmall]
        printf "  4096x4096 r10: DrawBoxBlur (%s) / two sweeps                     %7.3f\n", taken,
               time["DrawBoxBlur/" large "/10"] / time[sweepsLarge]
        perPixelLarge = time["DrawBoxBlur/" large "/10"] / (4096 * 4096)
        perPixelSmall = time["DrawBoxBlur/" small "/10"] / (640 * 360)
        printf "  cost per pixel, 4096x4096 / 640x360 (r10)                          %7.3f\n",
               perPixelLarge / perPixelSmall
        printf "  640x360: r101 / r1                                                 %7.3f\n",
               time["DrawBoxBlur/" small "/101"] / time["DrawBoxBlur/" small "/1"]
        printf "  640x360: r1000 / r1                                                %7.3f\n",
               time["DrawBoxBlur/" small "/1000"] / time["DrawBoxBlur/" small "/1"]
        printf "  4096x4096 r10: AVX2 row pass / two sweeps                          %7.3f\n",
               time[a "rows/" large "/10"] / time[sweepsLarge]
        printf "  4096x4096 r10: AVX2 column pass / two sweeps                       %7.3f\n",
               time[a "columns/" large "/10"] / time[sweepsLarge]
        if ((z "both/" small "/10") in time) {
            printf "  640x360 r10: AVX-512 row pass / two sweeps                         %7.3f\n",
                   time[z "rows/" small "/10"] / time[sweepsSmall]
            printf "  640x360 r10: AVX-512 column pass / two sweeps                      %7.3f\n",
                   time[z "columns/" small "/10"] / time[sweepsSmall]
            printf "  640x360 r10: AVX-512, rows 16 bytes past a 64-byte boundary / aligned %4.3f\n",
                   time["AlignedBlur/AVX-512/" small "/10/16"] / time["AlignedBlur/AVX-512/" small "/10/0"]
            printf "  4096x4096 r10: AVX-512 row pass / two sweeps                       %7.3f\n",
                   time[z "rows/" large "/10"] / time[sweepsLarge]
            printf "  4096x4096 r10: AVX-512 column pass / two sweeps                    %7.3f\n",
                   time[z "columns/" large "/10"] / time[sweepsLarge]
            printf "  640x360 r1000: AVX-512 blur / two sweeps                           %7.3f\n",
                   time[z "both/" small "/1000"] / time[sweepsSmall]
            printf "  640x360 r10: AVX-512 blur / AVX2 blur                              %7.3f\n",
                   time[z "both/" small "/10"] / time[a "both/" small "/10"]
            printf "  4096x4096 r10: AVX-512 blur / AVX2 blur                            %7.3f\n",
                   time[z "both/" large "/10"] / time[a "both/" large "/10"]
        }
        printf "  4104x4096 / 4096x4096, r10 (rows not a power of two apart)         %7.3f\n",
               time["DrawBoxBlur/4104/4096/10"] / time["DrawBoxBlur/" large "/10"]
        printf "  640x360 r10: row blocks (stand-in) / contiguous                    %7.3f\n",
               time["DrawBoxBlurRowBlocks/10"] / time["DrawBoxBlur/" small "/10"]
        printf "  640x360 r10: literal / DrawBoxBlur (row blocks)                    %7.1f\n",
               time["LiteralBlur/10"] / time["DrawBoxBlurRowBlocks/10"]
        for (i = 1; i <= 4; ++i) {
            printf "  640x360 r%-5s DrawBoxBlur / copy-based blur (row blocks)         %7.3f\n", radii[i],
                   time["DrawBoxBlurRowBlocks/" radii[i]] / time["CopyBlur/" radii[i]]
        }
        printf "  ReadWalkBehindIntoSprite / its bare baseline calls from a library, stand-in  %7.3f\n",
               time["ReadWalkBehindIntoSprite/0"] / time["BaselineCallsFromLibrary/0"]
        printf "  ReadWalkBehindIntoSprite / the same calls from the program, light host      %7.3f\n",
               time["ReadWalkBehindIntoSprite/1"] / time["BaselineCallLoop/1"]
        printf "  ReadWalkBehindIntoSprite / the same calls from the program, stand-in        %7.3f\n",
               time["ReadWalkBehindIntoSprite/0"] / time["BaselineCallLoop/0"]
        if (failed) exit 1
    }' "$results"

# Under emulation each NEON instruction and each scalar one cost what
# qemu's translation makes of them, not what a processor takes: the ratio
# is that of the emulator, shown as such.
aarch64_timing=$(qemu-aarch64 -L /usr/aarch64-linux-gnu "$aarch64/bench/blur_path_timing")
echo "Box blur paths on aarch64 under qemu-aarch64 (640 x 360, medians of interleaved calls):"
awk '{ printf "  radius %-5s scalar / %s %6.3f\n", $2, $4, $8 / $6 }' <<<"$aarch64_timing"
