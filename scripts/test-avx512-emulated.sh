#!/usr/bin/env bash
# Runs the blur's kernel tests (box_blur_kernels_tests) of SOURCE_TREE on an
# emulated processor with AVX-512, so that the AVX-512 path is held to the
# literal blur on a machine that lacks it. Bochs emulates the processor
# (its corei7_skylake_x model: AVX-512 F and BW among others); qemu-user
# does not emulate AVX-512.
#   scripts/test-avx512-emulated.sh [SOURCE_TREE [GTEST_ARGUMENT...]]
# SOURCE_TREE (default: this repository) is any tree with blur/ and
# tests/box_blur_kernels_test.cpp, a git work tree or not. Without GTEST
# ARGUMENTS the run takes the AVX-512 path's tests alone (named
# .../AVX512), with the path choice and the processor checks: the other
# paths' tests, which native runs cover, would make it several times as
# long. GTEST ARGUMENTS replace that filter: --gtest_filter='*' runs every
# test, as a tree whose tests are not named by their paths needs (the
# filter then finds no AVX-512 test, which fails the run).
# - Installs what is missing through apt-get (scripts/install-deps.sh): the
#   build's packages, and Bochs and its BIOS, isolinux, xorriso and cpio.
# - Builds the tree's blur library and its kernel tests with the tree's own
#   blur/CMakeLists.txt, linked statically, and this repository's
#   tests/emulated/init.cpp (tests/emulated/CMakeLists.txt), in
#   SOURCE_TREE/build/avx512-emulated.
# - Takes Debian's cloud kernel (linux-image-cloud-amd64) with `apt-get
#   download` and unpacks it there (nothing is installed into this
#   machine), and makes a CD image that boots it through isolinux with an
#   initramfs of the init and the test program alone.
# - Boots it in Bochs, its screen dropped and the console on the serial
#   port (written to serial.log in the build folder), for at most
#   $VARNATHE_EMULATED_TIMEOUT seconds (default 5400). The init prints
#   whether the processor has AVX-512 F and BW (by the compiler's check,
#   which the tests use to choose their paths), runs the tests and prints
#   their exit status, then powers the machine off.
# Prints the test program's output and exits 0 only if the emulated
# processor had AVX-512 and every test passed.
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "${1:-$repository}" && pwd)
[ $# -eq 0 ] || shift
# The AVX-512 path's tests, the tests of the path choice (which run every
# path on trivial input alone) and the processor checks.
avx512_filter='--gtest_filter=*/AVX512:ProcessorAnswers.*:BoxBlurPaths.ScalarAndSse2*'
avx512_filter+=':BoxBlurPaths.BoxBlurTakesTheFastestPath*:BoxBlurPaths.NegativeRadius*'
if [ $# -eq 0 ]; then
    set -- "$avx512_filter"
fi
gtest_arguments=(--gtest_color=no "$@")
limit=${VARNATHE_EMULATED_TIMEOUT:-5400}
if ! [[ $limit =~ ^[0-9]+$ ]] || [ "$limit" -lt 1 ]; then
    echo "test-avx512-emulated.sh: not a number of seconds: $limit" >&2
    exit 1
fi
for file in blur/CMakeLists.txt cmake/warnings.cmake tests/box_blur_kernels_test.cpp; do
    if [ ! -f "$tree/$file" ]; then
        echo "test-avx512-emulated.sh: $tree has no $file" >&2
        exit 1
    fi
done
for argument in "${gtest_arguments[@]}"; do
    if [[ $argument =~ [[:space:]] ]]; then
        echo "test-avx512-emulated.sh: a kernel command line cannot carry \"$argument\"" >&2
        exit 1
    fi
done

bash "$repository/scripts/install-deps.sh" bochs bochsbios bochs-term vgabios isolinux \
    syslinux-common xorriso cpio bsdutils ncurses-base
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

build=$tree/build/avx512-emulated
mkdir -p "$build"
# One run at a time in a build folder.
exec 9>"$build/lock"
if ! flock -n 9; then
    echo "waiting for another test-avx512-emulated.sh run in $build to end..." >&2
    flock 9
fi

# A command's output only where it fails, its first 60 lines.
quietly() {
    if ! "$@" >"$build/log" 2>&1; then
        head -n 60 "$build/log" >&2
        echo "test-avx512-emulated.sh: failed: $*" >&2
        return 1
    fi
}

echo "building $tree's box_blur_kernels_tests, linked statically..." >&2
quietly cmake -S "$repository/tests/emulated" -B "$build/programs" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DVARNATHE_TREE="$tree"
quietly cmake --build "$build/programs" --parallel 4

# The kernel: the package that linux-image-cloud-amd64 names, unpacked
# once per build folder. The cloud kernel has the serial console, ACPI and
# an initramfs built in, and fewer drivers to start than the generic one.
kernel=""
if [ -d "$build/kernel/boot" ]; then
    kernel=$(find "$build/kernel/boot" -name 'vmlinuz-*' | sort | tail -n 1)
fi
if [ -z "$kernel" ]; then
    kernel_package() {
        { apt-cache depends linux-image-cloud-amd64 2>/dev/null || true; } |
            sed -n 's/^ *Depends: \(linux-image-[^ ]*-cloud-amd64\)$/\1/p;T;q'
    }
    # Package lists never fetched name no kernel: they are fetched once.
    image=$(kernel_package)
    if [ -z "$image" ]; then
        "${as_root[@]}" apt-get update -q
        image=$(kernel_package)
    fi
    if [ -z "$image" ]; then
        echo "test-avx512-emulated.sh: apt-cache names no kernel for linux-image-cloud-amd64" >&2
        exit 1
    fi
    echo "downloading $image..." >&2
    rm -rf "$build/kernel" "$build/package"
    mkdir -p "$build/package"
    (cd "$build/package" && quietly apt-get download "$image")
    dpkg -x "$build/package/$image"_*.deb "$build/kernel"
    rm -rf "$build/package"
    kernel=$(find "$build/kernel/boot" -name 'vmlinuz-*' | sort | tail -n 1)
fi

# The initramfs: the init as /init and the test program beside it, with
# the folder the init mounts devtmpfs on; uncompressed, as the kernel takes
# it too.
rm -rf "$build/initramfs" "$build/cd"
mkdir -p "$build/initramfs/dev" "$build/cd/isolinux"
strip -o "$build/initramfs/init" "$build/programs/init"
strip -o "$build/initramfs/box_blur_kernels_tests" "$build/programs/box_blur_kernels_tests"
(cd "$build/initramfs" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) \
    >"$build/cd/initramfs.cpio"
cp "$kernel" "$build/cd/vmlinuz"
cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 "$build/cd/isolinux/"
# Arguments after "--" go to the init, which hands them to the tests.
# Bochs 2.7 misreports the size of the compacted XSAVE area and has no
# CPUID leaf for the protection keys' state, and Linux then turns XSAVE off,
# and AVX with it: clearcpuid keeps the kernel to the standard layout
# without that state. panic=0: a panic waits, and the watch below sees it.
cat >"$build/cd/isolinux/isolinux.cfg" <<EOF
DEFAULT tests
PROMPT 0
TIMEOUT 0
LABEL tests
    KERNEL /vmlinuz
    INITRD /initramfs.cpio
    APPEND console=ttyS0,115200 quiet clearcpuid=pku,xsaves,xsavec mitigations=off panic=0 -- ${gtest_arguments[*]}
EOF
quietly xorriso -as mkisofs -o "$build/boot.iso" -b isolinux/isolinux.bin -c isolinux/boot.cat \
    -no-emul-boot -boot-load-size 4 -boot-info-table "$build/cd"

# The Skylake-X model: AVX-512 F, BW, DQ, CD and VL (under the tigerlake
# model the kernel loops on faults before it starts the init). No time kept
# with the host's clock (the machine runs as fast as it can), and every
# fault of the emulator fatal rather than a question. Debian's Bochs has
# neither the nogui display nor a build without its debugger: the debugger
# gets a terminal from `script` and is told to go on, and the terminal
# display's screen is read and dropped (below).
cat >"$build/bochsrc" <<EOF
cpu: model=corei7_skylake_x, count=1, ips=100000000, reset_on_triple_fault=0
memory: guest=1024, host=1024
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
pci: enabled=1, chipset=i440fx
ata0-master: type=cdrom, path="$build/boot.iso", status=inserted
boot: cdrom
com1: enabled=1, mode=file, dev="$build/serial.log"
display_library: term
clock: sync=none, time0=local
mouse: enabled=0
speaker: enabled=0
log: $build/bochs.log
panic: action=fatal
error: action=report
info: action=report
debug: action=ignore
EOF
printf 'continue\nquit\n' >"$build/debugger-commands"

rm -f "$build/serial.log" "$build/bochs.log"
echo "booting the tests in Bochs (corei7_skylake_x), at most $limit seconds..." >&2
start=$(date +%s)
bochs_command="bochs -q -f $(printf %q "$build/bochsrc") -rc $(printf %q "$build/debugger-commands")"
TERM=xterm timeout --kill-after=10 "$limit" script -q -e -c "$bochs_command" /dev/null \
    </dev/null >"$build/bochs.out" 2>&1 &
bochs=$!
# With its debugger built in, the terminal display draws the machine's
# screen on a pseudo-terminal of its own, which it names, and stops the
# machine once that terminal's buffer is full: the screen is read and
# dropped.
screen_reader=""
for _ in $(seq 60); do
    screen=$(sed -n 's|^Bochs connected to screen "\(/dev/pts/[0-9]*\)".*|\1|p;T;q' \
        "$build/bochs.out" 2>/dev/null || true)
    if [ -n "$screen" ]; then
        stty -F "$screen" raw -echo 2>/dev/null || true
        cat "$screen" >/dev/null 2>&1 &
        screen_reader=$!
        break
    fi
    kill -0 "$bochs" 2>/dev/null || break
    sleep 1
done
if [ -z "$screen_reader" ] && kill -0 "$bochs" 2>/dev/null; then
    kill "$bochs"
    wait "$bochs" 2>/dev/null || true
    echo "test-avx512-emulated.sh: Bochs named no screen ($build/bochs.out)" >&2
    exit 1
fi
# Watches the console for the init's last line or a kernel panic, and for
# the init's first line within 10 minutes (the kernel starts it in well
# under one); Bochs ends by itself when the init powers the machine off.
ended=""
while kill -0 "$bochs" 2>/dev/null; do
    if grep -q -e '^init: box_blur_kernels_tests ' -e 'Kernel panic' "$build/serial.log" \
        2>/dev/null; then
        ended=yes
        break
    fi
    if [ $(($(date +%s) - start)) -gt 600 ] &&
        ! grep -q '^init: processor' "$build/serial.log" 2>/dev/null; then
        ended=yes
        break
    fi
    sleep 2
done
if [ -n "$ended" ]; then
    for _ in $(seq 30); do
        kill -0 "$bochs" 2>/dev/null || break
        sleep 1
    done
    kill "$bochs" 2>/dev/null || true
fi
wait "$bochs" 2>/dev/null || true
seconds=$(($(date +%s) - start))
if [ -n "$screen_reader" ]; then
    kill "$screen_reader" 2>/dev/null || true
    wait "$screen_reader" 2>/dev/null || true
fi
if [ -f "$build/serial.log" ]; then
    tr -d '\r' <"$build/serial.log" >"$build/console.log"
else
    : >"$build/console.log"
fi

echo "== $tree: box_blur_kernels_tests ${gtest_arguments[*]} under Bochs, $seconds s"
if ! grep -q '^init: ' "$build/console.log"; then
    echo "test-avx512-emulated.sh: the init never ran; the console's last lines:" >&2
    tail -n 30 "$build/console.log" >&2
    echo "and Bochs' last lines ($build/bochs.log):" >&2
    tail -n 20 "$build/bochs.log" "$build/bochs.out" >&2 || true
    exit 1
fi
sed -n '/^init: /,$p' "$build/console.log"
status=$(sed -n 's/^init: box_blur_kernels_tests //p' "$build/console.log" | tail -n 1)
if ! grep -q '^init: processor has avx512f yes, avx512bw yes$' "$build/console.log"; then
    echo "test-avx512-emulated.sh: the emulated processor lacks AVX-512 F or BW: the AVX-512" \
        "path did not run" >&2
    exit 1
fi
if [ -z "$status" ]; then
    echo "test-avx512-emulated.sh: the tests did not end within $limit seconds" \
        "(VARNATHE_EMULATED_TIMEOUT), or the kernel panicked" >&2
    exit 1
fi
if [ "$status" != "exit status 0" ]; then
    echo "test-avx512-emulated.sh: box_blur_kernels_tests failed on the emulated AVX-512" \
        "processor ($status)" >&2
    exit 1
fi
# A tree whose tests are not named by their paths passes the filter with
# none of them: that run held nothing to the literal blur.
if [ "${gtest_arguments[*]}" = "--gtest_color=no $avx512_filter" ] &&
    ! grep -q '^\[ RUN      \] .*/AVX512$' "$build/console.log"; then
    echo "test-avx512-emulated.sh: no test of the AVX-512 path ran: $tree's tests do not" \
        "name their paths; run them all with --gtest_filter='*'" >&2
    exit 1
fi
echo "box_blur_kernels_tests passed on the emulated AVX-512 processor in $seconds s"
