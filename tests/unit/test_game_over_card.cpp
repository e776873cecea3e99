#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/replay_recorder.h"
#include "core/state_digest.h"
#include "support/scripted_games.h"
#include "view/frame.h"
#include "view/game_over_card.h"
#include "view/hud.h"
#include "view_helpers.h"

namespace {

// A box of the picture, in pixels.
struct Box {
    float left, top, right, bottom;
    [[nodiscard]] bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

Box boxOfLines(const DisplayList& list, std::size_t firstLine) {
    const auto& v = list.lineVertices();
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (std::size_t i = 2 * firstLine; i < v.size(); ++i) {
        box.left = std::min(box.left, v[i].position.x);
        box.top = std::min(box.top, v[i].position.y);
        box.right = std::max(box.right, v[i].position.x);
        box.bottom = std::max(box.bottom, v[i].position.y);
    }
    return box;
}

// A text of `cells` characters written at (x, y): its cells, the last one whole.
Box textBox(std::uint32_t x, long long y, std::uint32_t cells) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 20 * cells),
            static_cast<float>(y + 20)};
}

// Two sessions from the same script, frame by frame: one composes the card
// over its title after each game over, the other composes no card.
struct TwoRuns {
    explicit TwoRuns(const ScriptedGame& s) : script(s) {
        withCard.random.reseed(script.seed);
        withCard.reset();
        without.random.reseed(script.seed);
        without.reset();
    }

    // One frame of both; returns whether its rules ended a game.
    bool frame() {
        steerScripted(withCard, script, number - gameBegan);
        steerScripted(without, script, number - gameBegan);
        const FrameEvents events = withCard.update();
        last = events;
        (void)without.update();
        card.follow(withCard, events, events.finalScore > 100);
        composeFrame(withCard, withCard.random, 800, 600, card, cardPicture);
        composeFrame(without, without.random, 800, 600, plainPicture);
        withCard.finishFrame();
        without.finishFrame();
        ++number;
        if (events.gameOver) gameBegan = number;
        return events.gameOver;
    }

    ScriptedGame script;
    Game withCard, without;
    GameOverCard card;
    DisplayList cardPicture, plainPicture;
    FrameEvents last;
    long number = 0;
    long gameBegan = 0;
};

std::vector<std::string> cardTexts(const EndedGame& ended) {
    std::vector<std::string> texts{ended.quit ? "game quit" : "game over",
                                   "score " + std::to_string(ended.score),
                                   "level " + std::to_string(ended.level)};
    if (ended.newBest) texts.push_back("new best !");
    return texts;
}

std::size_t linesOfCard(const EndedGame& ended) {
    std::size_t lines = 0;
    for (const std::string& text : cardTexts(ended)) lines += linesOfText(text);
    return lines;
}

// Sessions that lose a game early and late, then start the next and lose it.
TEST(GameOverCard, ShowsTheLostGameUntilPlayStartsAndChangesNoRule) {
    const ScriptedGame scripts[] = {
        {13, Steering::Keys, 10, 300, 4500, 0},
        {17, Steering::Wheel, 7, 900, 5500, 11},
        {21, Steering::Drag, 1, 1500, 7500, 0},
    };
    for (const ScriptedGame& script : scripts) {
        SCOPED_TRACE(describe(script));
        TwoRuns runs(script);
        int gameOvers = 0;
        int scoreAtOver = 0, levelAtOver = 0;
        for (long f = 0; f < script.frames; ++f) {
            const int score = runs.withCard.score;
            const int level = runs.withCard.level;
            if (runs.frame()) {
                ++gameOvers;
                scoreAtOver = score;
                levelAtOver = level;
            }
            // The rules and the generator are those of a game without the card.
            ASSERT_EQ(stateDigest(runs.withCard), stateDigest(runs.without)) << "frame " << f;
            ASSERT_EQ(runs.withCard.random.drawn(), runs.without.random.drawn()) << "frame " << f;

            const bool shows = gameOvers > 0 && !runs.withCard.started;
            ASSERT_EQ(runs.card.shown().has_value(), shows) << "frame " << f;
            const std::size_t plainLines = runs.plainPicture.lineCount();
            if (!shows) {
                ASSERT_EQ(runs.cardPicture.lineVertices().size(),
                          runs.plainPicture.lineVertices().size()) << "frame " << f;
                continue;
            }
            const EndedGame& ended = *runs.card.shown();
            // What the game had reached: the frame that ended it may still
            // have caught a shot before one passed the rim.
            EXPECT_GE(ended.score, scoreAtOver);
            EXPECT_EQ(ended.level, levelAtOver);
            EXPECT_EQ(ended.newBest, ended.score > 100);
            // The picture is the plain one, then the card's lines.
            ASSERT_EQ(runs.cardPicture.lineCount(), plainLines + linesOfCard(ended)) << "frame " << f;
            for (std::size_t i = 0; i < 2 * plainLines; ++i) {
                ASSERT_EQ(runs.cardPicture.lineVertices()[i].position,
                          runs.plainPicture.lineVertices()[i].position);
                ASSERT_EQ(runs.cardPicture.lineVertices()[i].color,
                          runs.plainPicture.lineVertices()[i].color);
            }
        }
        EXPECT_GE(gameOvers, 2) << "the session must lose a game and start the next";
    }
}

// Where the card's lines stand, and their colours.
TEST(GameOverCard, SaysTheScoreAndLevelAndANewBest) {
    for (const EndedGame ended : {EndedGame{5919, 12, true, false}, EndedGame{0, 0, false, false},
                                  EndedGame{2147483647, 99, false, true}}) {
        DisplayList list;
        drawGameOverCard(ended, 800, 600, list);
        const std::vector<std::string> texts = cardTexts(ended);
        ASSERT_EQ(list.lineCount(), linesOfCard(ended));
        const auto placed = readTexts(list, 0, texts);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto cells = static_cast<std::uint32_t>(texts[i].size());
            EXPECT_EQ(placed[i].pen.x, static_cast<float>(centredStart(800, cells))) << texts[i];
            EXPECT_EQ(placed[i].pen.y, static_cast<float>(gameOverCardTop(600) +
                                                          static_cast<long long>(i) * kGameOverLineStep))
                << texts[i];
            EXPECT_EQ(placed[i].color, (i == 3 ? Color{255, 255, 0, 255} : kWhite)) << texts[i];
        }
    }
}

// At the picture's own size, which both platforms compose and then scale to
// the window or the page's canvas (a phone's too), and at other sizes: the
// card stays clear of the title's words and inside the picture; where the
// picture is as wide as its own size, clear of the HUD too.
TEST(GameOverCard, StandsClearOfTheTitlesWords) {
    struct Size {
        unsigned width, height;
    };
    for (const Size size : {Size{800, 600}, Size{500, 300}, Size{1280, 800}, Size{1920, 1080},
                            Size{640, 480}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        Game game;
        game.random.reseed(5);
        game.reset();
        GameOverCard card;
        card.show({2147483647, 99, true, false});
        DisplayList plain, withCard;
        composeFrame(game, game.random, size.width, size.height, plain);
        game.random.reseed(5);
        game.reset();
        composeFrame(game, game.random, size.width, size.height, card, withCard);
        const Box cardBox = boxOfLines(withCard, plain.lineCount());
        const Box name = textBox(centredStart(size.width, 8), 20, 8);
        const Box start = textBox(centredStart(size.width, 29), centredStart(size.height, 1), 29);
        const Box hudLeft{0, 0, 10 + 20 * 9, 105};  // score, life, shield, regen
        const Box bottom{0, static_cast<float>(size.height) - 25, static_cast<float>(size.width),
                         static_cast<float>(size.height)};
        EXPECT_FALSE(cardBox.overlaps(name));
        EXPECT_FALSE(cardBox.overlaps(start));
        // The line under it that names the settings' key.
        const Box hint = textBox(centredStart(size.width, 20), centredStart(size.height, 1) + 40, 20);
        EXPECT_FALSE(cardBox.overlaps(hint));
        if (size.width >= 800) {
            EXPECT_FALSE(cardBox.overlaps(hudLeft));
            EXPECT_FALSE(cardBox.overlaps(bottom));
        }
        EXPECT_GE(cardBox.left, 0);
        EXPECT_LE(cardBox.right, static_cast<float>(size.width));
    }
}

}  // namespace
