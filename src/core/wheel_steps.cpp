#include "core/wheel_steps.h"

#include <algorithm>

#include "core/game_math.h"

namespace {

// Far more steps than any wheel turns in one frame, and well inside an int.
constexpr double kMostSteps = 1e6;

}  // namespace

int WheelSteps::take(float delta) {
    if (!gameMath::isfinite(delta)) return 0;
    carried_ = std::clamp(carried_ + delta, -kMostSteps, kMostSteps);
    const double whole = gameMath::trunc(carried_);
    carried_ -= whole;
    return static_cast<int>(whole);
}
