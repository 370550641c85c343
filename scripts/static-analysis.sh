#!/usr/bin/env bash
# Static analysis of our own code: the layout of .clang-format over every
# C++ file in the repository, clang-tidy with the checks of .clang-tidy
# (every warning an error) and cppcheck, over every source file of host/,
# things/, blur/, sprite/, standin/, tests/, fuzz/, bench/ and tools/, with the
# compile database of a clang configure in BUILD_DIR. Third-party code
# (GoogleTest, Google Benchmark, stb, nlohmann/json) is not analysed.
#   scripts/static-analysis.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/static-analysis}
root=$(pwd)

cmake --preset native -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVARNATHE_BENCHMARKS=ON \
    -DVARNATHE_TOOLS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
                     grep -E "^$root/(host|things|blur|sprite|standin|tests|fuzz|bench|tools)/" | sort -u)
[ ${#files[@]} -gt 0 ] || { echo "no sources in $build/compile_commands.json" >&2; exit 1; }

echo "== clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror || {
    echo "FAIL: clang-format (run clang-format -i on the files above)" >&2
    exit 1
}

echo "== clang-tidy: ${#files[@]} files"
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "${files[@]}" >"$build/clang-tidy.log" 2>&1 || {
    grep -E -A3 '(warning|error):' "$build/clang-tidy.log" >&2 || cat "$build/clang-tidy.log" >&2
    echo "FAIL: clang-tidy" >&2
    exit 1
}

echo "== cppcheck"
cppcheck --project="$build/compile_commands.json" -i/usr/src/googletest --library=googletest \
    --enable=warning,performance,portability --inline-suppr --suppress=missingIncludeSystem \
    --error-exitcode=1 --quiet -j "$(nproc)"
echo "static analysis: clean"
