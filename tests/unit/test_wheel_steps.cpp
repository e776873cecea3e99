/*
 * Feeds sequences of fractional wheel reports to a WheelSteps and checks the whole steps returned
 * for each one. A table of cases drives a single test body, and the order of reports within a case
 * matters because the unreturned fraction carries into later calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/wheel_steps.h"

namespace {

struct WheelCase {
    const char* name;
    std::vector<float> reports;
    std::vector<int> steps;  // what each report moves
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class WheelReports : public ::testing::TestWithParam<WheelCase> {};


TEST_P(WheelReports, MoveWholeStepsAndCarryTheRest) {
    const WheelCase& c = GetParam();
    // Stops the case on a length mismatch, since the loop indexes steps by the position in
    // reports.
    ASSERT_EQ(c.reports.size(), c.steps.size());
    // One object per case: the carry must survive between reports but not leak into another case.
    WheelSteps wheel;
    for (std::size_t i = 0; i < c.reports.size(); ++i) {
        EXPECT_EQ(wheel.take(c.reports[i]), c.steps[i]) << "report " << i;
    }
}

// Steps truncate toward zero: -0.5 gives 0, the next -0.5 reaches -1, then -0.75 gives 0 again.
// The ordinary fractions are multiples of a quarter, exact in binary, so sums reach whole steps
// without rounding error.
INSTANTIATE_TEST_SUITE_P(
    Wheel, WheelReports,
    ::testing::Values(
        WheelCase{"WholeNotches", {1, 1, -1, 3, -2}, {1, 1, -1, 3, -2}},
        WheelCase{"QuartersMakeOneStep", {0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, 0, 1}},
        WheelCase{"DownwardFractions", {-0.5f, -0.5f, -0.75f}, {0, -1, 0}},
        WheelCase{"BackAndForthCancels", {0.75f, -0.5f, 0.75f}, {0, 0, 1}},
        WheelCase{"FractionAndNotchTogether", {0.5f, 1.5f}, {0, 2}},
        WheelCase{"NotANumberIsIgnoredAndKeepsTheCarry", {0.5f, kNaN, kInf, -kInf, 0.5f},
                  {0, 0, 0, 0, 1}},
        // Absurd reports stay within an int instead of overflowing.
        WheelCase{"HugeReportsAreBounded", {1e30f, -1e30f}, {1000000, -1000000}}),
    [](const ::testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

}  // namespace
