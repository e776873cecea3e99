// The cost of the heaviest frame the game can show, step by step: the rules,
// the composition of the picture, the picture's way to the GPU (in batches and,
// for comparison, one draw call per line) and the whole frame presented in a
// window. Run it under an X server; scripts/bench.sh does, in Xvfb.

#include <benchmark/benchmark.h>

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/OpenGL.hpp>
#include <SFML/Window/Event.hpp>
#include <cstdlib>
#include <memory>

#include "core/game.h"
#include "platform/desktop/frame_canvas.h"
#include "platform/desktop/sfml_compat.h"
#include "platform/desktop/sfml_picture.h"
#include "platform/desktop/window_setup.h"
#include "scenes/game_scenes.h"
#include "scenes/scene_player.h"
#include "view/frame.h"

namespace {

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

// Rebuilds the worst state, outside the timed region, when it has drifted.
void keepWorstState(benchmark::State& state, Game& game, int& updates) {
    if (++updates < kWorstStateUpdates) return;
    state.PauseTiming();
    setWorstState(game);
    updates = 0;
    state.ResumeTiming();
}

// The state must still be the worst one when the timing ends; a change to the
// rules that catches, loses or fires shots here would make the numbers lie.
bool stillWorst(benchmark::State& state, const Game& game) {
    if (holdsWorstState(game)) return true;
    state.SkipWithError("the worst state did not hold through the updates");
    return false;
}

void countFrame(benchmark::State& state, const DisplayList& list) {
    state.counters["lines"] = static_cast<double>(list.lineCount());
    state.counters["draw_calls"] = static_cast<double>(list.runs().size());
}

// The same frame sent with one draw call per line, as a plain loop over the
// lines would send it.
std::size_t drawOneCallPerLine(sf::RenderTarget& target, const DisplayList& list) {
    sf::CircleShape circle(0.f, 30);
    circle.setOutlineThickness(1.f);
    circle.setFillColor(sf::Color::Transparent);
    sf::RectangleShape rect;
    std::size_t calls = 0;
    for (const DisplayList::Run& run : list.runs()) {
        switch (run.kind) {
            case DisplayList::Kind::Lines:
                for (std::size_t i = run.first; i + 1 < run.first + run.count; i += 2) {
                    const sf::Vertex line[2] = {toSfml(list.lineVertices()[i]),
                                                toSfml(list.lineVertices()[i + 1])};
                    target.draw(line, 2, sf::PrimitiveType::Lines);
                    ++calls;
                }
                break;
            case DisplayList::Kind::Circle:
                for (std::size_t i = run.first; i < run.first + run.count; ++i) {
                    const CircleItem& item = list.circles()[i];
                    circle.setRadius(item.radius);
                    circle.setOutlineColor(toSfml(item.outline));
                    circle.setPosition(toSfml(item.position));
                    target.draw(circle);
                    ++calls;
                }
                break;
            case DisplayList::Kind::Rect: {
                const RectItem& item = list.rects()[run.first];
                rect.setSize(toSfml(item.size));
                rect.setFillColor(toSfml(item.fill));
                target.draw(rect);
                ++calls;
                break;
            }
        }
    }
    return calls;
}

// Waits until the GPU has done all that was sent to the target's context, so
// that the time counts the drawing and not only the queueing.
void finishGpuWork(sf::RenderTarget& target) {
    target.setActive(true);
    glFinish();
}

// The render targets, made once for all benchmarks and released before the
// program's end, while SFML's own graphics context still exists.
struct Surfaces {
    sf::RenderTexture texture;                 // the off-screen canvas alone
    std::unique_ptr<sf::RenderWindow> window;  // the game's window, when one opens
    FrameCanvas canvas;                        // the game's way to the window
    sf::RenderTexture windowStandIn;           // in place of a window that did not open
};

std::unique_ptr<Surfaces> gSurfaces;

Surfaces* surfaces(benchmark::State& state) {
    if (gSurfaces) return gSurfaces.get();
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("drawing needs an X display: run under xvfb-run (scripts/bench.sh)");
        return nullptr;
    }
    auto made = std::make_unique<Surfaces>();
    if (!sizeRenderTexture(made->texture, kWidth, kHeight)) {
        state.SkipWithError("no off-screen render texture could be made");
        return nullptr;
    }
    made->texture.clear(sf::Color::Black);
    made->window = std::make_unique<sf::RenderWindow>();
    if (openGameWindow(*made->window)) {
        const sf::Vector2u size = made->window->getSize();
        made->canvas.resize(size.x, size.y);
    } else {
        made->window.reset();
        if (!sizeRenderTexture(made->windowStandIn, kWidth, kHeight)) {
            state.SkipWithError("neither a window nor its stand-in could be made");
            return nullptr;
        }
    }
    gSurfaces = std::move(made);
    return gSurfaces.get();
}

void BM_Update(benchmark::State& state) {
    Game game;
    setWorstState(game);
    int updates = 0;
    for (auto _ : state) {
        FrameEvents events = game.update();
        benchmark::DoNotOptimize(events);
        keepWorstState(state, game, updates);
    }
    if (!stillWorst(state, game)) return;
    state.counters["shots"] = static_cast<double>(game.shots.size());
}
BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond);

// Composes the same frame of `game` over and over.
void composeRepeatedly(benchmark::State& state, const Game& game) {
    DisplayList list;
    RandomGenerator random = game.random;
    for (auto _ : state) {
        composeFrame(game, random, kWidth, kHeight, list);
        benchmark::DoNotOptimize(list.lineVertices().data());
        benchmark::ClobberMemory();
    }
    countFrame(state, list);
}

void BM_ComposeWorstFrame(benchmark::State& state) {
    Game game;
    setWorstState(game);
    composeRepeatedly(state, game);
}
BENCHMARK(BM_ComposeWorstFrame)->Unit(benchmark::kMicrosecond);

void BM_ComposeTitleFrame(benchmark::State& state) {
    Game game;
    setTitleState(game);
    composeRepeatedly(state, game);
}
BENCHMARK(BM_ComposeTitleFrame)->Unit(benchmark::kMicrosecond);

// The rules and the picture of one frame, as the WebAssembly build times
// them too (bench/web/), setting the worst state up again as it drifts.
void updateAndCompose(benchmark::State& state, TimedScene scene) {
    ScenePlayer player(scene);
    for (auto _ : state) {
        player.playFrame();
        benchmark::DoNotOptimize(player.picture().lineVertices().data());
        benchmark::ClobberMemory();
    }
    if (!player.heldItsScene()) {
        state.SkipWithError("the scene did not hold through the updates");
        return;
    }
    countFrame(state, player.picture());
}

void BM_UpdateAndCompose(benchmark::State& state) { updateAndCompose(state, TimedScene::Worst); }
BENCHMARK(BM_UpdateAndCompose)->Unit(benchmark::kMicrosecond);

void BM_UpdateAndComposeTitle(benchmark::State& state) { updateAndCompose(state, TimedScene::Title); }
BENCHMARK(BM_UpdateAndComposeTitle)->Unit(benchmark::kMicrosecond);

// Draws the worst frame into the off-screen canvas the way `draw` sends it.
// The GPU's work runs partly in other threads (a software rasteriser does),
// so the drawing benchmarks are timed by the wall clock.
template <typename Draw>
void flushWorstFrame(benchmark::State& state, Draw draw) {
    Surfaces* s = surfaces(state);
    if (s == nullptr) return;
    Game game;
    setWorstState(game);
    DisplayList list;
    composeFrame(game, game.random, kWidth, kHeight, list);
    std::size_t calls = 0;
    for (auto _ : state) {
        calls = draw(s->texture, list);
        s->texture.display();
        finishGpuWork(s->texture);
    }
    state.counters["draw_calls"] = static_cast<double>(calls);
    state.counters["lines"] = static_cast<double>(list.lineCount());
}

void BM_FlushBatched(benchmark::State& state) {
    DrawScratch scratch;
    flushWorstFrame(state, [&scratch](sf::RenderTarget& target, const DisplayList& list) {
        return drawDisplayList(target, list, scratch);
    });
}
BENCHMARK(BM_FlushBatched)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FlushOneCallPerLine(benchmark::State& state) { flushWorstFrame(state, drawOneCallPerLine); }
BENCHMARK(BM_FlushOneCallPerLine)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The last stage of a frame alone: the finished canvas copied to the window
// (or its stand-in) and shown. It costs the same whatever the frame holds.
void BM_CopyToWindow(benchmark::State& state) {
    Surfaces* s = surfaces(state);
    if (s == nullptr) return;
    sf::RenderTarget& target = s->window ? static_cast<sf::RenderTarget&>(*s->window)
                                         : static_cast<sf::RenderTarget&>(s->windowStandIn);
    const sf::Sprite canvas(s->texture.getTexture());
    for (auto _ : state) {
        target.draw(canvas, sf::RenderStates(sf::BlendNone));  // as the game copies it
        if (s->window) {
            s->window->display();
        } else {
            s->windowStandIn.display();
        }
        finishGpuWork(target);
    }
    state.counters["window"] = s->window ? 1 : 0;
}
BENCHMARK(BM_CopyToWindow)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One whole frame of the game loop, from the rules to the picture on screen:
// events, update, composition, the canvas and its copy to the window, and what
// follows the drawing.
void playOneFrame(Surfaces& s, Game& game, DisplayList& list) {
    if (s.window) {
        discardEvents(*s.window);
        FrameEvents events = game.update();
        benchmark::DoNotOptimize(events);
        const sf::Vector2u size = s.window->getSize();
        composeFrame(game, game.random, size.x, size.y, list);
        s.canvas.present(list, *s.window);
        finishGpuWork(*s.window);
    } else {
        FrameEvents events = game.update();
        benchmark::DoNotOptimize(events);
        composeFrame(game, game.random, kWidth, kHeight, list);
        drawDisplayList(s.texture, list);
        s.texture.display();
        s.windowStandIn.draw(sf::Sprite(s.texture.getTexture()), sf::RenderStates(sf::BlendNone));
        s.windowStandIn.display();
        finishGpuWork(s.windowStandIn);
    }
    game.finishFrame();
}

void BM_WholeWorstFrame(benchmark::State& state) {
    Surfaces* s = surfaces(state);
    if (s == nullptr) return;
    Game game;
    setWorstState(game);
    DisplayList list;
    int updates = 0;
    for (auto _ : state) {
        playOneFrame(*s, game, list);
        keepWorstState(state, game, updates);
    }
    if (!stillWorst(state, game)) return;
    countFrame(state, list);
    state.counters["window"] = s->window ? 1 : 0;
}
BENCHMARK(BM_WholeWorstFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The title screen of a new game, presented: what the game shows most.
void BM_WholeTitleFrame(benchmark::State& state) {
    Surfaces* s = surfaces(state);
    if (s == nullptr) return;
    Game game;
    setTitleState(game);
    DisplayList list;
    for (auto _ : state) playOneFrame(*s, game, list);
    countFrame(state, list);
    state.counters["window"] = s->window ? 1 : 0;
}
BENCHMARK(BM_WholeTitleFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    gSurfaces.reset();
    benchmark::Shutdown();
    return 0;
}
