// Plays the determinism table with every call of game_math.h noted (the
// circles outlined as the renderers outline them too), and
// writes the distinct arguments of each function to FOLDER/NAME.args (pairs
// of 64-bit argument bits, sorted), for zelmur_math_values to evaluate.
//
//   zelmur_math_arguments FOLDER

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "determinism/determinism_games.h"
#include "determinism/math_calls.h"
#include "view/circle_outline.h"

namespace {

using mathCalls::Arguments;

struct Noted {
    std::vector<Arguments> distinct;
    std::size_t sortedUpTo = 0;
    std::uint64_t calls = 0;

    // The frames repeat most arguments: the list is kept short by sorting
    // and dropping repeats whenever it has doubled.
    void squeeze() {
        std::sort(distinct.begin(), distinct.end(), [](const Arguments& a, const Arguments& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        distinct.erase(std::unique(distinct.begin(), distinct.end(),
                                   [](const Arguments& a, const Arguments& b) {
                                       return a.x == b.x && a.y == b.y;
                                   }),
                       distinct.end());
        sortedUpTo = distinct.size();
    }
};

Noted noted[gameMath::kCallCount];

}  // namespace

void gameMath::note(Call call, double x, double y) {
    Noted& n = noted[static_cast<int>(call)];
    n.calls += 1;
    n.distinct.push_back({mathCalls::bitsOf(x), mathCalls::bitsOf(y)});
    if (n.distinct.size() >= 2 * n.sortedUpTo + 4096) n.squeeze();
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelmur_math_arguments FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The circles as the renderers outline them, with the picture's mathematics.
    std::vector<Vertex> triangles;
    const auto outline = [&triangles](const Game&, const DisplayList& picture, long) {
        for (const CircleItem& circle : picture.circles()) {
            triangles.clear();
            appendCircleOutline(triangles, circle);
        }
    };
    for (const ScriptedGame& script : determinismGames()) playScripted(script, outline);
    for (int call = 0; call < gameMath::kCallCount; ++call) {
        Noted& n = noted[call];
        n.squeeze();
        const std::string path = folder + "/" + mathCalls::kNames[call] + ".args";
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(n.distinct.data()),
                   static_cast<std::streamsize>(n.distinct.size() * sizeof(Arguments)));
        if (!file) {
            std::fprintf(stderr, "zelmur_math_arguments: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%-14s %12llu calls, %10zu distinct arguments\n", mathCalls::kNames[call],
                    static_cast<unsigned long long>(n.calls), n.distinct.size());
    }
    return 0;
}
