// Times DrawBoxBlur through the registered script function on contiguous
// sprites of the stand-in host (one block, a row pointer each): for
// 640 x 360, 1920 x 1080 and 4096 x 4096 at radius 1, 10, 101 and 1000,
// the median and the fastest of many rounds of one call each (fewer rounds
// for the larger sprites). Built for every target, so that the 32-bit DLL
// under wine and the native library can be compared with one program.
//   blur_timing [plugin path] [rounds of the smallest sprite]
// prints one line per case: "size WxH radius R median_us M fastest_us F".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchmark_room.h"

int main(int argc, char** argv) {
    const std::string pluginPath = argc > 1 ? argv[1] : VARNATHE_PLUGIN_PATH;
    const int smallRounds = argc > 2 ? std::atoi(argv[2]) : 301;
    BenchmarkRoom host(pluginPath);
    struct Size {
        int32_t width, height;
    };
    const Size sizes[] = {{640, 360}, {1920, 1080}, {4096, 4096}};
    // Two seconds of calls first: under wine, the services it starts with
    // the program are still busy for a while.
    const int32_t firstSprite = host.contiguousSprite(sizes[0].width, sizes[0].height);
    const auto warmUpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < warmUpEnd) {
        host.script.DrawBoxBlur(firstSprite, 10);
    }
    for (const Size& size : sizes) {
        const int32_t sprite = host.contiguousSprite(size.width, size.height);
        // About as many pixels blurred for each size; never fewer than 11.
        const double share = 640.0 * 360.0 / (static_cast<double>(size.width) * size.height);
        const int rounds = std::max(11, static_cast<int>(smallRounds * share) | 1);
        for (int32_t radius : {1, 10, 101, 1000}) {
            host.script.DrawBoxBlur(sprite, radius);
            std::vector<double> times;
            for (int round = 0; round < rounds; ++round) {
                const auto start = std::chrono::steady_clock::now();
                host.script.DrawBoxBlur(sprite, radius);
                const auto end = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            }
            std::sort(times.begin(), times.end());
            std::printf("size %dx%d radius %d median_us %.1f fastest_us %.1f\n", size.width,
                        size.height, radius, times[times.size() / 2], times.front());
        }
    }
    return 0;
}
