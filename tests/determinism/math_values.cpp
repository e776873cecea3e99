// Evaluates each function of game_math.h on the arguments that
// zelmur_math_arguments noted, as the C library computes it and as the game
// does; built natively (glibc) and by emscripten for node (musl).
//
//   zelmur_math_values evaluate FOLDER BUILD   NAME.args -> NAME.BUILD.values
//   zelmur_math_values compare FOLDER A B      per function: the arguments,
//                                              how many differ between the
//                                              builds A and B, and how far the
//                                              game's results lie from A's
//                                              library's

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "determinism/math_calls.h"

namespace {

using gameMath::Call;
using mathCalls::Arguments;

// What one argument gave: the library's result and the game's.
struct Values {
    // Two 64-bit fields with nothing between them, since evaluate writes these structs as raw
    // bytes and compare reads them back. A float's bits lie in the low 32.
    std::uint64_t library;
    std::uint64_t game;
};

// Fills the vector with a file's raw bytes, so T must be a plain struct laid out as it was
// written. False means the file could not be opened or read in full; an empty file gives an empty
// vector and true.
template <typename T>
bool readAll(const std::string& path, std::vector<T>& items) {
    // Opened at its end, so that the position read next is the file's size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const auto size = static_cast<std::size_t>(file.tellg());
    items.resize(size / sizeof(T));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(items.data()), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

// Tells ulpsBetween and shown which width the bits have. The float isfinite is left out because
// its result is a truth value, 0 or 1, not a float.
bool isFloatResult(Call call) {
    return call == Call::CosFloat || call == Call::SinFloat || call == Call::FabsFloat;
}

// Steps between two results on the line of representable numbers (0: equal).
std::uint64_t ulpsBetween(std::uint64_t a, std::uint64_t b, bool single) {
    // Maps sign and magnitude to a signed count, so that neighbouring numbers differ by 1 even
    // across zero. As floats, 0x80000001 becomes -1 and 0x00000001 becomes 1, 2 steps apart. Both
    // zeros map to 0, so they are 0 steps apart though their bits differ.
    const auto ordered = [single](std::uint64_t bits) -> std::int64_t {
        const std::uint64_t sign = single ? 0x80000000u : 0x8000000000000000u;
        const auto magnitude = static_cast<std::int64_t>(bits & (sign - 1));
        return (bits & sign) ? -magnitude : magnitude;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
}

// 17 significant digits tell any two different doubles apart, and the longest such text, 24
// characters, fits the buffer. A float is widened first, which is exact.
std::string shown(std::uint64_t bits, bool single) {
    double value = mathCalls::valueOf(bits);
    if (single) {
        const auto low = static_cast<std::uint32_t>(bits);
        float f;
        std::memcpy(&f, &low, sizeof f);
        value = f;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Writes one result for each argument, in the argument file's order: compare pairs the files by
// index alone. The build's name goes into the file name, so two builds can share a folder.
int evaluate(const std::string& folder, const std::string& build) {
    for (int c = 0; c < gameMath::kCallCount; ++c) {
        const auto call = static_cast<Call>(c);
        std::vector<Arguments> arguments;
        const std::string name = mathCalls::kNames[c];
        if (!readAll(folder + "/" + name + ".args", arguments)) {
            std::fprintf(stderr, "zelmur_math_values: cannot read %s.args\n", name.c_str());
            return 1;
        }
        std::vector<Values> values;
        values.reserve(arguments.size());
        for (const Arguments& a : arguments) {
            const double x = mathCalls::valueOf(a.x), y = mathCalls::valueOf(a.y);
            // Both results come from the same arguments in one pass, the library's first, matching
            // the order of the fields in Values.
            values.push_back(
                {mathCalls::evaluate<true>(call, x, y), mathCalls::evaluate<false>(call, x, y)});
        }
        std::ofstream file(folder + "/" + name + "." + build + ".values", std::ios::binary);
        file.write(reinterpret_cast<const char*>(values.data()),
                   static_cast<std::streamsize>(values.size() * sizeof(Values)));
        if (!file) return 1;
    }
    return 0;
}

// Results are compared by their bits, so 0 and -0 count as different. The first two counts set
// build A against build B; the last two columns set the game against the library within A alone.
int compare(const std::string& folder, const std::string& a, const std::string& b) {
    std::printf("%-14s %10s %16s %14s %16s %20s\n", "function", "arguments", "library differs",
                "game differs", "game != library", "game's largest ulps");
    for (int c = 0; c < gameMath::kCallCount; ++c) {
        const auto call = static_cast<Call>(c);
        const std::string name = mathCalls::kNames[c];
        std::vector<Arguments> arguments;
        std::vector<Values> first, second;
        // Equal counts are needed before the loop below indexes all three by the same i. They also
        // catch values evaluated from an argument list of another length.
        if (!readAll(folder + "/" + name + ".args", arguments) ||
            !readAll(folder + "/" + name + "." + a + ".values", first) ||
            !readAll(folder + "/" + name + "." + b + ".values", second) ||
            first.size() != arguments.size() || second.size() != arguments.size()) {
            std::fprintf(stderr, "zelmur_math_values: %s: the files do not match\n", name.c_str());
            return 1;
        }
        const bool single = isFloatResult(call);
        std::size_t libraryDiffers = 0, gameDiffers = 0, gameOff = 0;
        std::uint64_t worstGame = 0;
        std::vector<std::size_t> examples;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (first[i].library != second[i].library) {
                libraryDiffers += 1;
                // Keeps the first three places where the libraries disagree, to be printed under
                // the function's row.
                if (examples.size() < 3) examples.push_back(i);
            }
            if (first[i].game != second[i].game) gameDiffers += 1;
            if (first[i].game != first[i].library) gameOff += 1;
            // Measured even where the bits agree, which gives 0 and leaves the worst as it is.
            const std::uint64_t ulps = ulpsBetween(first[i].game, first[i].library, single);
            if (ulps > worstGame) worstGame = ulps;
        }
        std::printf("%-14s %10zu %16zu %14zu %16zu %20" PRIu64 "\n", name.c_str(), arguments.size(),
                    libraryDiffers, gameDiffers, gameOff, worstGame);
        // The examples show the two libraries' results, not the game's.
        for (std::size_t i : examples) {
            std::printf("    at %s, %s: %s %s, %s %s\n", shown(arguments[i].x, false).c_str(),
                        shown(arguments[i].y, false).c_str(), a.c_str(),
                        shown(first[i].library, single).c_str(), b.c_str(),
                        shown(second[i].library, single).c_str());
        }
    }
    // Differences do not change the exit code: 0 means that the table was printed, and its reader
    // judges the numbers.
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // The count includes the program's name, so this mode takes exactly a folder and a build. A
    // wrong count falls through to the usage text and exit code 2.
    if (mode == "evaluate" && argc == 4) return evaluate(argv[2], argv[3]);
    if (mode == "compare" && argc == 5) return compare(argv[2], argv[3], argv[4]);
    std::fprintf(stderr,
                 "usage: zelmur_math_values evaluate FOLDER BUILD\n"
                 "       zelmur_math_values compare FOLDER BUILD_A BUILD_B\n");
    return 2;
}
