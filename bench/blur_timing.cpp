// Times DrawBoxBlur through the registered script function on the stand-in
// host's 640 x 360 sprite: for radius 1, 10, 100 and 1000, the median of
// many rounds of one call each. Built for every target, so that the 32-bit
// DLL under wine and the native library can be compared with one program.
//   blur_timing [plugin path] [rounds]
// prints one line per radius: "radius R median_us M fastest_us F".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmark_room.h"

int main(int argc, char** argv) {
    const std::string pluginPath = argc > 1 ? argv[1] : VARNATHE_PLUGIN_PATH;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 301;
    BenchmarkRoom host(pluginPath);
    // Two seconds of calls first: under wine, the services it starts with
    // the program are still busy for a while.
    const auto warmUpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < warmUpEnd) {
        host.script.DrawBoxBlur(blurredSprite, 10);
    }
    for (int32_t radius : {1, 10, 100, 1000}) {
        host.script.DrawBoxBlur(blurredSprite, radius);
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            host.script.DrawBoxBlur(blurredSprite, radius);
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("radius %d median_us %.1f fastest_us %.1f\n", radius, times[rounds / 2],
                    times.front());
    }
    return 0;
}
