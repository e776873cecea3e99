// libFuzzer target: the input bytes are a script of events and frames played
// on a new game, composing every frame and checking the rules and the picture
// after every step. Each step starts with an opcode byte (taken modulo 18);
// numbers that follow it are little-endian, and a step cut short by the end of
// the input is dropped.
//
//   0 Space          1 Left           2 Right
//   3 wheel, int32 delta              4 wheel, int8 delta
//   5 wheel, int8 m: m lane counts, then int8 d added (0..2 → -1, 0, +1)
//   6 button press   7 button release
//   8 pointer, int32 x, int32 y       9 pointer at the window's centre
//  10 pointer on the spoke of lane (byte % lanes): when dragging, takes it
//  11 window size, uint32 width, uint32 height
//  12 window size from a table of awkward sizes, byte index
//  13 one frame
//  14 byte + 1 frames without input
//  15 (byte + 1) * 8 frames of a perfect player
//  16 byte % 64 + 1 forced level-ups
//  17 Space then byte + 1 frames of Left/Right alternating
//
// Frames are capped per input so that every run stays quick; the longer
// runs compose every eighth frame and their last.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/game.h"
#include "invariants.h"
#include "view/display_list.h"
#include "view/frame.h"

namespace {

constexpr long kFrameBudget = 4096;

class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool byte(std::uint8_t& out) {
        if (pos_ >= size_) return false;
        out = data_[pos_++];
        return true;
    }
    bool u32(std::uint32_t& out) {
        if (size_ - pos_ < 4) return false;
        out = static_cast<std::uint32_t>(data_[pos_]) |
              static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 |
              static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 |
              static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool i32(std::int32_t& out) {
        std::uint32_t u = 0;
        if (!u32(u)) return false;
        out = static_cast<std::int32_t>(u);
        return true;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class Player {
  public:
    Player() {
        game_.random.reseed(4242);
        game_.reset();
        check("reset");
    }

    bool budgetLeft() const { return frames_ < kFrameBudget; }

    void check(const char* when) {
        const std::string what = stateViolation(game_);
        if (!what.empty()) fail(what, when);
    }

    [[noreturn]] void fail(const std::string& what, const char* when) {
        std::fprintf(stderr, "zelmur_fuzz: after %s (frame %ld, window %ux%u, level %d): %s\n",
                     when, frames_, width_, height_, game_.level, what.c_str());
        std::abort();
    }

    // One frame of the loop. Composing costs far more than the rules, so the
    // longer runs draw only every eighth frame and their last one.
    void frame(bool draw = true) {
        if (!budgetLeft()) return;
        ++frames_;
        const FrameEvents events = game_.update();
        check("the rules");
        if (events.gameOver && game_.started) fail("game over left the game in play", "the rules");
        if (draw) {
            composeFrame(game_, game_.random, width_, height_, list_);
            const std::string what = pictureViolation(list_);
            if (!what.empty()) fail(what, "composing the frame");
        }
        game_.finishFrame();
        check("the frame's finish");
    }

    void step(Reader& in, std::uint8_t op) {
        std::uint8_t b = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        switch (op % 18) {
            case 0:
                game_.pressSpace();
                break;
            case 1:
                game_.pressLeft();
                break;
            case 2:
                game_.pressRight();
                break;
            case 3:
                if (in.i32(x)) game_.moveWheel(x);
                break;
            case 4:
                if (in.byte(b)) game_.moveWheel(static_cast<std::int8_t>(b));
                break;
            case 5: {
                std::uint8_t d = 0;
                if (in.byte(b) && in.byte(d)) {
                    game_.moveWheel(static_cast<std::int8_t>(b) * game_.laneCount + d % 3 - 1);
                }
                break;
            }
            case 6:
                game_.pressMouseButton();
                break;
            case 7:
                game_.releaseMouseButton();
                break;
            case 8:
                if (in.i32(x) && in.i32(y)) game_.movePointer(x, y, width_, height_);
                break;
            case 9:
                game_.movePointer(static_cast<int>(width_ / 2), static_cast<int>(height_ / 2),
                                  width_, height_);
                break;
            case 10:
                if (in.byte(b)) pointToLane(b % game_.laneCount);
                break;
            case 11:
                if (in.u32(w) && in.u32(h)) width_ = w, height_ = h;
                break;
            case 12:
                if (in.byte(b)) {
                    static const std::uint32_t kSizes[][2] = {
                        {0, 0},         {1, 1},
                        {2, 1},         {19, 21},
                        {159, 20},      {800, 600},
                        {65535, 65535}, {65535, 0},
                        {0, 65535},     {0xFFFFFFFFu, 0xFFFFFFFFu},
                        {1u << 31, 3}};
                    const auto& s = kSizes[b % (sizeof kSizes / sizeof kSizes[0])];
                    width_ = s[0];
                    height_ = s[1];
                }
                break;
            case 13:
                frame();
                break;
            case 14:
                if (in.byte(b)) {
                    for (int i = 0; i <= b; ++i) frame(i % 8 == 7 || i == b);
                }
                break;
            case 15:
                if (in.byte(b)) {
                    const int frames = (b + 1) * 8;
                    for (int i = 0; i < frames && budgetLeft(); ++i) {
                        if (!game_.started) game_.pressSpace();
                        steerToNearestShot(game_);
                        frame(i % 8 == 7 || i == frames - 1);
                    }
                }
                break;
            case 16:
                if (in.byte(b)) {
                    for (int i = 0; i <= b % 64; ++i) forceLevelUp(game_);
                }
                break;
            default:
                if (in.byte(b)) {
                    game_.pressSpace();
                    for (int i = 0; i <= b; ++i) {
                        if (i % 2 == 0) {
                            game_.pressLeft();
                        } else {
                            game_.pressRight();
                        }
                        frame(i % 8 == 7 || i == b);
                    }
                }
                break;
        }
        check("an input step");
    }

  private:
    void pointToLane(int lane) {
        // Only where the spoke's pixel fits an int.
        if (width_ > (1u << 24) || height_ > (1u << 24)) return;
        int x = 0;
        int y = 0;
        pointerOnLane(game_, lane, width_, height_, x, y);
        const int before = game_.playerLane;
        game_.movePointer(x, y, width_, height_);
        const int expected = game_.started && game_.mouseHeld != 0 ? lane : before;
        if (game_.playerLane != expected) {
            fail("pointer on the spoke of lane " + std::to_string(lane) + " gave lane " +
                     std::to_string(game_.playerLane),
                 "a pointer move");
        }
    }

    Game game_;
    DisplayList list_;
    unsigned width_ = 800;
    unsigned height_ = 600;
    long frames_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    Player player;
    std::uint8_t op = 0;
    while (in.byte(op)) player.step(in, op);
    // Whatever the script left, one more frame is drawn.
    player.frame();
    return 0;
}
