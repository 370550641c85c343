// Times the box blur's fastest path against the scalar path, called
// directly on rows (no host), on one 640 x 360 sprite of noise: for radius
// 1, 10, 100 and 1000, rounds of one call of each path in turn, and the
// median of each. Built for every target, so that a build run under
// emulation (the NEON path under qemu-user) gives the ratio of its two
// paths in one run, where its absolute times say nothing.
//   blur_path_timing [rounds]
// prints one line per radius:
//   "radius R path P median_us M scalar_median_us S".
//   blur_path_timing paths
// prints instead the paths this build and processor run, then the one
// boxBlur takes at radius 10: "runs P1 P2 ... takes P".
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "blur/box_blur.h"

namespace {
constexpr int32_t benchmarkWidth = 640;
constexpr int32_t benchmarkHeight = 360;

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void printPaths() {
    std::printf("runs");
    for (BlurPath path : everyBlurPath) {
        if (canRunBlurPath(path)) {
            std::printf(" %s", blurPathName(path));
        }
    }
    std::printf(" takes %s\n", blurPathName(boxBlurPath(10)));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "paths") == 0) {
        printPaths();
        return 0;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
    std::vector<uint32_t> pixels(static_cast<size_t>(benchmarkWidth) * benchmarkHeight);
    std::mt19937 random(1);
    for (uint32_t& word : pixels) {
        word = static_cast<uint32_t>(random());
    }
    std::vector<uint32_t*> rows;
    for (int32_t y = 0; y < benchmarkHeight; ++y) {
        rows.push_back(pixels.data() + static_cast<size_t>(y) * benchmarkWidth);
    }
    const BlurPath fastest = boxBlurPath(1);
    const auto timeOne = [&rows](BlurPath path, int32_t radius) {
        const auto start = std::chrono::steady_clock::now();
        boxBlurOnPath(path, rows.data(), benchmarkWidth, benchmarkHeight, radius);
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::micro>(end - start).count();
    };
    for (int32_t radius : {1, 10, 100, 1000}) {
        std::vector<double> pathTimes, scalarTimes;
        timeOne(fastest, radius);
        timeOne(BlurPath::Scalar, radius);
        for (int round = 0; round < rounds; ++round) {
            pathTimes.push_back(timeOne(fastest, radius));
            scalarTimes.push_back(timeOne(BlurPath::Scalar, radius));
        }
        std::printf("radius %d path %s median_us %.1f scalar_median_us %.1f\n", radius,
                    blurPathName(fastest), median(pathTimes), median(scalarTimes));
    }
    return 0;
}
