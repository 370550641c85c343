// Times DrawBoxBlur through the registered script function on contiguous
// sprites of the stand-in host (one block, a row pointer each): for
// 640 x 360, 1920 x 1080 and 4096 x 4096 at radius 1, 10, 101 and 1000,
// the median and the fastest of many rounds of one call each (fewer rounds
// for the larger sprites). Built for every target, so that the 32-bit DLL
// under wine and the native library can be compared with one program.
//   blur_timing [plugin path] [rounds of the smallest sprite] [path]
// prints one line per case: "size WxH radius R median_us M fastest_us F".
// With a path's name (blurPathName, e.g. AVX2), each call is instead the
// blur on that path, through the plugin's own boxBlurOnPath linked into
// this program, between the same host calls that DrawBoxBlur makes: so
// that a build can be set beside one path of another where the plugin
// itself would take a faster one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchmark_room.h"
#include "blur/box_blur.h"

int main(int argc, char** argv) {
    const std::string pluginPath = argc > 1 ? argv[1] : VARNATHE_PLUGIN_PATH;
    const int smallRounds = argc > 2 ? std::atoi(argv[2]) : 301;
    const std::string pathName = argc > 3 ? argv[3] : "";
    BenchmarkRoom host(pluginPath);
    bool onPath = false;
    BlurPath path = BlurPath::Scalar;
    for (BlurPath each : everyBlurPath) {
        if (pathName == blurPathName(each)) {
            onPath = true;
            path = each;
        }
    }
    if (!pathName.empty() && (!onPath || !canRunBlurPath(path))) {
        std::fprintf(stderr, "blur_timing: this processor runs no path %s\n", pathName.c_str());
        return 1;
    }
    const auto blur = [&](int32_t sprite, int32_t radius) {
        if (!onPath) {
            host.script.DrawBoxBlur(sprite, radius);
            return;
        }
        AGSBitmap* bitmap = host.engine.GetSpriteGraphic(sprite);
        uint8_t** rows = host.engine.GetRawBitmapSurface(bitmap);
        int32_t width = 0, height = 0, depth = 0;
        host.engine.GetBitmapDimensions(bitmap, &width, &height, &depth);
        boxBlurOnPath(path, reinterpret_cast<uint32_t* const*>(rows), width, height, radius);
        host.engine.ReleaseBitmapSurface(bitmap);
    };
    struct Size {
        int32_t width, height;
    };
    const Size sizes[] = {{640, 360}, {1920, 1080}, {4096, 4096}};
    // Two seconds of calls first: under wine, the services it starts with
    // the program are still busy for a while.
    const int32_t firstSprite = host.contiguousSprite(sizes[0].width, sizes[0].height);
    const auto warmUpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < warmUpEnd) {
        blur(firstSprite, 10);
    }
    for (const Size& size : sizes) {
        const int32_t sprite = host.contiguousSprite(size.width, size.height);
        // About as many pixels blurred for each size; never fewer than 11.
        const double share = 640.0 * 360.0 / (static_cast<double>(size.width) * size.height);
        const int rounds = std::max(11, static_cast<int>(smallRounds * share) | 1);
        for (int32_t radius : {1, 10, 101, 1000}) {
            blur(sprite, radius);
            std::vector<double> times;
            for (int round = 0; round < rounds; ++round) {
                const auto start = std::chrono::steady_clock::now();
                blur(sprite, radius);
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
