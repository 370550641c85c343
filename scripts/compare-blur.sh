#!/usr/bin/env bash
# Times the box blur of the tree at BASE_REV against that of the work tree as
# it is (uncommitted changes too), in one run, so that a change of the blur's
# internals can show what it does to each case's speed.
#   scripts/compare-blur.sh BASE_REV [ROUNDS]
# BASE_REV is any commit whose blur/box_blur.h has everyBlurPath,
# canRunBlurPath, blurPathName and boxBlurOnPath with its BlurPasses; ROUNDS
# (default 11, or $VARNATHE_COMPARE_ROUNDS) the number of rounds, at least
# 10 to judge a few percent.
# - BASE_REV is exported with git archive into a temporary folder (removed
#   on exit) and its blur library alone built there, natively and for 32-bit
#   Windows, each with that tree's own presets and blur/CMakeLists.txt.
# - bench/blur_compare.cpp of the work tree is built against the work tree's
#   library (blur_compare) and against the base's header and library
#   (blur_compare_base), natively in build/compare-native and for 32-bit
#   Windows in build/compare-windows, where bench/CMakeLists.txt says how.
# - Both programs first print a hash of the words each case leaves on every
#   path: every path of a build and both trees must give the same words, or
#   the times compare nothing (reported; the script then exits with 1).
# - Each round runs the base and the work tree's program in turn, the first
#   of the two alternating from round to round, natively and then under wine
#   (own prefix, build/compare-wineprefix, or $WINEPREFIX), all pinned to one
#   processor ($VARNATHE_COMPARE_CPU, default the last); each run gives the
#   fastest of $VARNATHE_COMPARE_REPETITIONS (default 31) calls per case and
#   path (fewer on 4096 x 4096).
# Prints the processor, then one line per build, case and path: the median
# over the rounds of the base's and of the work tree's times, their ratio
# new / base, flagged "SLOWER" above 1.03, and the lowest and highest ratio
# of one round's two runs, which show the noise. Exits with 2 when a ratio is
# flagged.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: scripts/compare-blur.sh BASE_REV [ROUNDS]" >&2
    exit 1
fi
if ! base_commit=$(git rev-parse --verify --quiet "$1^{commit}"); then
    echo "compare-blur.sh: no commit $1" >&2
    exit 1
fi
rounds=${2:-${VARNATHE_COMPARE_ROUNDS:-11}}
repetitions=${VARNATHE_COMPARE_REPETITIONS:-31}
cpu=${VARNATHE_COMPARE_CPU:-$(($(nproc) - 1))}
for number in "$rounds" "$repetitions" "$cpu"; do
    if ! [[ $number =~ ^[0-9]+$ ]]; then
        echo "compare-blur.sh: not a count: $number" >&2
        exit 1
    fi
done
if [ "$rounds" -lt 1 ] || [ "$repetitions" -lt 1 ]; then
    echo "compare-blur.sh: ROUNDS and repetitions must be 1 or more" >&2
    exit 1
fi
bash scripts/install-deps.sh
# One run at a time: two would share the build folders and the processor.
# Wine's server and services, which outlive a program, are started without
# the lock (9>&-).
mkdir -p build
exec 9>build/compare-blur.lock
if ! flock -n 9; then
    echo "waiting for another compare-blur.sh run to end..." >&2
    flock 9
fi
native=build/compare-native
windows=build/compare-windows
export WINEPREFIX="${WINEPREFIX:-$PWD/build/compare-wineprefix}"

# The work tree's commit and every change to it, taken before and after the
# build: others commit here too, and a change during the build may leave a
# program of both trees.
tree_state() {
    { git rev-parse HEAD; git diff HEAD; git status --porcelain; } | sha1sum
}
state_before_build=$(tree_state)
new_head=$(git rev-parse --short HEAD)
dirty=""
[ -z "$(git status --porcelain)" ] || dirty=", with uncommitted changes"

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-blur.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree"
git archive "$base_commit" | tar -x -C "$work/tree"

# A command's output only where it fails, its first 60 lines (a compiler's
# first errors).
quietly() {
    if ! "$@" >"$work/log" 2>&1; then
        head -n 60 "$work/log" >&2
        echo "compare-blur.sh: failed: $*" >&2
        return 1
    fi
}
only_the_library=(-DVARNATHE_TESTS=OFF -DVARNATHE_TOOLS=OFF -DVARNATHE_FUZZ=OFF)
echo "building the base's blur library and the two timing programs..." >&2
for preset in native windows; do
    quietly cmake -S "$work/tree" --preset "$preset" -B "$work/build-$preset" \
        -DVARNATHE_BENCHMARKS=OFF "${only_the_library[@]}"
    quietly cmake --build "$work/build-$preset" --target varnathe_blur
done
quietly cmake --preset native -B "$native" -DVARNATHE_BENCHMARKS=ON "${only_the_library[@]}" \
    -DVARNATHE_COMPARE_TREE="$work/tree" \
    -DVARNATHE_COMPARE_BLUR_LIBRARY="$work/build-native/blur/libvarnathe_blur.a"
quietly cmake --build "$native" --target blur_compare blur_compare_base
quietly cmake --preset windows -B "$windows" -DVARNATHE_BENCHMARKS=ON "${only_the_library[@]}" \
    -DVARNATHE_COMPARE_TREE="$work/tree" \
    -DVARNATHE_COMPARE_BLUR_LIBRARY="$work/build-windows/blur/libvarnathe_blur.a"
quietly cmake --build "$windows" --target blur_compare blur_compare_base
changed_during_build=no
[ "$(tree_state)" = "$state_before_build" ] || changed_during_build=yes
# The two programs run under one name from folders of one length: the
# length of a program's path moves where its stack starts, and with it where
# the blur's rings on the stack lie against the rows; under wine, whose
# stacks start at the same place in every run, that would tilt every round
# the same way.
mkdir "$work/base" "$work/work"
cp "$native/bench/blur_compare_base" "$work/base/blur_compare"
cp "$windows/bench/blur_compare_base.exe" "$work/base/blur_compare.exe"
cp "$native/bench/blur_compare" "$windows/bench/blur_compare.exe" "$work/work/"
source scripts/wine-env.sh 9>&-

# run SIDE BUILD ARGUMENTS...: the program of SIDE (base or new) for BUILD
# (native or wine) on the chosen processor.
run() {
    local folder=$work/base
    [ "$1" = base ] || folder=$work/work
    if [ "$2" = native ]; then
        taskset -c "$cpu" "$folder/blur_compare" "${@:3}"
    else
        taskset -c "$cpu" wine "$folder/blur_compare.exe" "${@:3}" 9>&- | tr -d '\r'
    fi
}

model=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
flags=" $(lscpu | sed -n 's/^Flags: *//p') "
has() { [[ $flags == *" $1 "* ]] && echo yes || echo no; }
echo "Processor: ${model:-unknown}; avx512f $(has avx512f), avx512bw $(has avx512bw)," \
    "avx2 $(has avx2); the programs pinned to processor $cpu"
echo "Base: $1 ($(git rev-parse --short "$base_commit")); new: the work tree" \
    "(HEAD $new_head$dirty)"
if [ "$changed_during_build" = yes ]; then
    echo "The work tree changed during the build: new may be built from both; run again."
fi
echo

words_differ=no
for build in native wine; do
    run base "$build" words >"$work/words-base"
    run new "$build" words >"$work/words-new"
    # Each case's words on every path of each program, and the base's beside
    # the work tree's on each path both have.
    if ! awk -v build="$build" '
        { key = $2 " " $4; words[FILENAME, key] = $6 }
        !((FILENAME, $2) in first) {
            first[FILENAME, $2] = $6
            firstPath[FILENAME, $2] = $4
        }
        first[FILENAME, $2] != $6 {
            side = FILENAME ~ /base$/ ? "base" : "new"
            printf "words: %s %s: %s on %s differs from %s\n", build, side, $2, $4,
                   firstPath[FILENAME, $2]
            bad = 1
        }
        FILENAME ~ /new$/ && ((base, key) in words) && words[base, key] != $6 {
            printf "words: %s %s on %s: base and new differ\n", build, $2, $4
            bad = 1
        }
        FILENAME ~ /base$/ { base = FILENAME; ++baseLines }
        FILENAME ~ /new$/ { ++newLines }
        END {
            if (!baseLines || !newLines) {
                print "words: " build ": a program printed nothing"
                bad = 1
            }
            exit bad
        }' "$work/words-base" "$work/words-new"; then
        words_differ=yes
    fi
done
if [ "$words_differ" = no ]; then
    echo "Words: on every path, natively and under wine, both trees give the same words."
else
    echo "Words differ (above): the times below are not of the same blur."
fi
echo

: >"$work/times"
for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    order=(base new)
    [ $((round % 2)) -eq 1 ] || order=(new base)
    for build in native wine; do
        warm_up=0.5
        # Under wine the services that start with the program are busy for
        # about two seconds, on the same processor.
        [ "$build" = native ] || warm_up=2
        for side in "${order[@]}"; do
            run "$side" "$build" time "$repetitions" "$warm_up" |
                sed "s/^/$round $side $build /" >>"$work/times"
        done
    done
done

echo "Box blur through boxBlurOnPath, microseconds: the median over $rounds rounds of each"
echo "program's fastest call; new / base of the medians, and the lowest and highest in one round"
[ "$rounds" -ge 10 ] || echo "(fewer than 10 rounds: too few to judge a few percent)"
awk '
    # The median of the n values v[1..n], sorted in place.
    function median(v, n,    i, j, x) {
        for (i = 2; i <= n; ++i) {
            x = v[i]
            for (j = i - 1; j >= 1 && v[j] > x; --j) v[j + 1] = v[j]
            v[j + 1] = x
        }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    # Fields: round, side, build, then the program line "case C path P
    # fastest_us T".
    {
        key = $3 " " $5 " " $7
        if (!(key in seen)) {
            seen[key] = 1
            order[++keys] = key
            build[key] = $3 == "native" ? "native" : "wine 32-bit"
            blurCase[key] = $5
            path[key] = $7
        }
        time[key, $2, $1] = $9
        if ($1 > rounds) rounds = $1
    }
    END {
        printf "  %-11s %-21s %-7s %10s %10s %9s   %s\n", "build", "case", "path", "base",
               "new", "new/base", "one round"
        for (k = 1; k <= keys; ++k) {
            key = order[k]
            n = 0; low = ""; high = ""
            for (r = 1; r <= rounds; ++r) {
                if (!((key, "base", r) in time) || !((key, "new", r) in time)) continue
                baseTimes[++n] = time[key, "base", r]
                newTimes[n] = time[key, "new", r]
                ratio = newTimes[n] / baseTimes[n]
                if (low == "" || ratio < low) low = ratio
                if (high == "" || ratio > high) high = ratio
            }
            if (!n) continue
            baseMedian = median(baseTimes, n)
            newMedian = median(newTimes, n)
            ratio = newMedian / baseMedian
            flag = ""
            if (ratio > 1.03) { flag = "  SLOWER"; ++slower }
            printf "  %-11s %-21s %-7s %10.1f %10.1f %9.3f   %.3f-%.3f%s\n", build[key],
                   blurCase[key], path[key], baseMedian, newMedian, ratio, low, high, flag
            ++rows
        }
        printf "\n%d of %d rows above 1.03\n", slower, rows
        if (!rows) {
            print "compare-blur.sh: no case was timed by both programs" > "/dev/stderr"
            exit 1
        }
        exit slower ? 2 : 0
    }' "$work/times" || status=$?
[ "$words_differ" = no ] || exit 1
exit "${status:-0}"
