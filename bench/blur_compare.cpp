// Times the box blur through the public blur/box_blur.h alone, so that the
// same source compiles against the blur library of any tree that has that
// interface: scripts/compare-blur.sh links it against two trees' libraries
// and runs the two programs in turns, in one run on one core.
//
// Cases (names as printed): both passes at radius 1, 10, 101 and 1000 on
// 640 x 360 and on 4096 x 4096 ("640x360/r10/both"); at 640 x 360 radius
// 10 the horizontal pass alone ("rows"), the vertical pass alone
// ("columns"), and both passes on rows that start on a 64-byte boundary
// ("aligned") and 16 bytes past one ("16-past"). Each case blurs noise in
// place in one block, row after row, as an engine's bitmap is; the block of
// the plain cases sits where the C library put it.
//
//   blur_compare time [REPETITIONS [WARM_UP_SECONDS]]
// prints one line per case and vector path that this build and processor
// run: "case C path P fastest_us T", T the fastest of REPETITIONS calls
// (default 31; on 4096 x 4096 as many as blur about the same number of
// pixels, never fewer than 5), after WARM_UP_SECONDS (default 0.5) of
// calls that wake the processor and, under wine, outlast the services that
// start with the program.
//
//   blur_compare words
// prints instead, for every path this build and processor run (the scalar
// one too), "case C path P words H": H a hash (64-bit FNV-1a) of the words
// that one call leaves on the case's noise, so that paths and trees can be
// checked to give the same words before their times are compared.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "blur/box_blur.h"

namespace {

// Where the rows of a case's block start.
enum class Placement { AsAllocated, Aligned, SixteenPast };

struct BlurCase {
    const char* name;
    int32_t width, height, radius;
    BlurPasses passes;
    Placement placement;
};

constexpr BlurCase cases[] = {
    {"640x360/r1/both", 640, 360, 1, BlurPasses::Both, Placement::AsAllocated},
    {"640x360/r10/both", 640, 360, 10, BlurPasses::Both, Placement::AsAllocated},
    {"640x360/r101/both", 640, 360, 101, BlurPasses::Both, Placement::AsAllocated},
    {"640x360/r1000/both", 640, 360, 1000, BlurPasses::Both, Placement::AsAllocated},
    {"640x360/r10/rows", 640, 360, 10, BlurPasses::RowsOnly, Placement::AsAllocated},
    {"640x360/r10/columns", 640, 360, 10, BlurPasses::ColumnsOnly, Placement::AsAllocated},
    {"640x360/r10/aligned", 640, 360, 10, BlurPasses::Both, Placement::Aligned},
    {"640x360/r10/16-past", 640, 360, 10, BlurPasses::Both, Placement::SixteenPast},
    {"4096x4096/r1/both", 4096, 4096, 1, BlurPasses::Both, Placement::AsAllocated},
    {"4096x4096/r10/both", 4096, 4096, 10, BlurPasses::Both, Placement::AsAllocated},
    {"4096x4096/r101/both", 4096, 4096, 101, BlurPasses::Both, Placement::AsAllocated},
    {"4096x4096/r1000/both", 4096, 4096, 1000, BlurPasses::Both, Placement::AsAllocated},
};

constexpr size_t lineWords = 64 / sizeof(uint32_t);

// A case's pixels: noise words from a fixed seed (the same for every path
// and every tree) in one block, and a pointer to each row.
class Sprite {
public:
    explicit Sprite(const BlurCase& blurCase)
        : width(blurCase.width),
          height(blurCase.height),
          words(static_cast<size_t>(width) * static_cast<size_t>(height) +
                (blurCase.placement == Placement::AsAllocated ? 0 : 2 * lineWords)) {
        size_t first = 0;
        if (blurCase.placement != Placement::AsAllocated) {
            const size_t misalignment =
                (reinterpret_cast<uintptr_t>(words.data()) / sizeof(uint32_t)) % lineWords;
            first = (lineWords - misalignment) % lineWords;
            if (blurCase.placement == Placement::SixteenPast) {
                first += 16 / sizeof(uint32_t);
            }
        }
        for (int32_t y = 0; y < height; ++y) {
            rows.push_back(words.data() + first + static_cast<size_t>(y) * width);
        }
        fillWithNoise();
    }

    void fillWithNoise() {
        uint32_t seed = 1;
        for (uint32_t& word : words) {
            seed = seed * 1664525u + 1013904223u;
            word = seed;
        }
    }

    uint64_t hashOfPixels() const {
        uint64_t hash = 14695981039346656037u;
        for (const uint32_t* row : rows) {
            for (int32_t x = 0; x < width; ++x) {
                for (int shift = 0; shift < 32; shift += 8) {
                    hash = (hash ^ ((row[x] >> shift) & 0xffu)) * 1099511628211u;
                }
            }
        }
        return hash;
    }

    const int32_t width, height;
    std::vector<uint32_t> words;
    std::vector<uint32_t*> rows;
};

void blurOnce(BlurPath path, Sprite& sprite, const BlurCase& blurCase) {
    boxBlurOnPath(path, sprite.rows.data(), sprite.width, sprite.height, blurCase.radius,
                  blurCase.passes);
}

double microsecondsOfOneCall(BlurPath path, Sprite& sprite, const BlurCase& blurCase) {
    const auto start = std::chrono::steady_clock::now();
    blurOnce(path, sprite, blurCase);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count();
}

// Every vector path this build and processor run, fastest first.
std::vector<BlurPath> vectorPaths() {
    std::vector<BlurPath> paths;
    for (BlurPath path : everyBlurPath) {
        if (path != BlurPath::Scalar && canRunBlurPath(path)) {
            paths.push_back(path);
        }
    }
    return paths;
}

void printWords() {
    for (const BlurCase& blurCase : cases) {
        Sprite sprite(blurCase);
        for (BlurPath path : everyBlurPath) {
            if (!canRunBlurPath(path)) {
                continue;
            }
            sprite.fillWithNoise();
            blurOnce(path, sprite, blurCase);
            std::printf("case %s path %s words %016" PRIx64 "\n", blurCase.name, blurPathName(path),
                        sprite.hashOfPixels());
        }
    }
}

void printTimes(int repetitions, double warmUpSeconds) {
    const std::vector<BlurPath> paths = vectorPaths();
    if (paths.empty()) {
        std::fprintf(stderr, "blur_compare: this processor runs no vector path\n");
        std::exit(1);
    }
    {
        Sprite sprite(cases[1]);
        const auto warmUpEnd =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(warmUpSeconds);
        while (std::chrono::steady_clock::now() < warmUpEnd) {
            blurOnce(paths.front(), sprite, cases[1]);
        }
    }
    for (const BlurCase& blurCase : cases) {
        Sprite sprite(blurCase);
        const double share = 640.0 * 360.0 / (static_cast<double>(sprite.width) * sprite.height);
        const int calls = std::max(std::min(5, repetitions), static_cast<int>(repetitions * share));
        for (BlurPath path : paths) {
            sprite.fillWithNoise();
            // The first call brings the block into the caches and its pages
            // into the tables.
            blurOnce(path, sprite, blurCase);
            double fastest = microsecondsOfOneCall(path, sprite, blurCase);
            for (int call = 1; call < calls; ++call) {
                fastest = std::min(fastest, microsecondsOfOneCall(path, sprite, blurCase));
            }
            std::printf("case %s path %s fastest_us %.1f\n", blurCase.name, blurPathName(path),
                        fastest);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "words") == 0) {
        printWords();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "time") == 0) {
        const int repetitions = argc > 2 ? std::atoi(argv[2]) : 31;
        const double warmUpSeconds = argc > 3 ? std::atof(argv[3]) : 0.5;
        if (repetitions < 1 || warmUpSeconds < 0) {
            std::fprintf(
                stderr, "blur_compare: REPETITIONS must be 1 or more, WARM_UP_SECONDS 0 or more\n");
            return 1;
        }
        printTimes(repetitions, warmUpSeconds);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: blur_compare time [REPETITIONS [WARM_UP_SECONDS]]\n"
                 "       blur_compare words\n");
    return 1;
}
