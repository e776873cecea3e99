#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "core/random_generator.h"

namespace {

#if defined(__GLIBC__)
// The game's generator against glibc's own rand(), draw for draw: seed 0
// (which glibc takes as 1), the ends of the signed and unsigned ranges, and
// seeds as time(0) gives them.
class RandomGeneratorAgainstGlibc : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomGeneratorAgainstGlibc, GivesRandsNumbersForTenMillionDraws) {
    const std::uint32_t seed = GetParam();
    std::srand(seed);
    RandomGenerator generator(seed);
    constexpr int kDraws = 10'000'000;
    int firstDifference = -1;
    for (int i = 0; i < kDraws && firstDifference < 0; ++i) {
        if (generator.next() != std::rand()) firstDifference = i;
    }
    EXPECT_EQ(firstDifference, -1) << "seed " << seed << ": draw " << firstDifference << " differs";
    EXPECT_EQ(generator.drawn(), static_cast<std::uint64_t>(firstDifference < 0 ? kDraws : firstDifference + 1));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomGeneratorAgainstGlibc,
                         ::testing::Values(0u, 1u, 2u, 2147483647u, 2147483648u, 4294967295u,
                                           1766016000u, 1797552000u, 1234567890u));
#endif

TEST(RandomGenerator, SeedZeroActsAsOneAndReseedingStartsOver) {
    RandomGenerator zero(0);
    RandomGenerator one(1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(zero.next(), one.next()) << "draw " << i;

    RandomGenerator again(42);
    const int first = again.next();
    again.next();
    again.reseed(42);
    EXPECT_EQ(again.drawn(), 0u);
    EXPECT_EQ(again.next(), first);
}

// Two generators are two games: drawing from one leaves the other alone.
TEST(RandomGenerator, GeneratorsAreIndependent) {
    RandomGenerator a(7);
    RandomGenerator b(7);
    for (int i = 0; i < 100; ++i) a.next();
    RandomGenerator fresh(7);
    EXPECT_EQ(b.next(), fresh.next());
    EXPECT_EQ(b.drawn(), 1u);
}

}  // namespace
