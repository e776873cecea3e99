#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/game.h"

// A new game in title mode from a fixed seed.
class NewGame : public ::testing::Test {
protected:
    void SetUp() override {
        game.random.reseed(kSeed);
        game.reset();
    }

    // A new game that has just been started, so input and firing apply.
    void startPlaying() { game.pressSpace(); }

    static constexpr unsigned kSeed = 1234;
    Game game;
};
