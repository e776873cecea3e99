#pragma once

// Turns wheel reports into whole lane steps. Some wheels and touchpads report
// fractions of a notch; the fraction is carried until it makes a whole step,
// so a slow scroll still moves the lane and a notch always moves it once.
class WheelSteps {
public:
    // The whole steps that this report completes, positive up. A report that
    // is not a finite number is ignored.
    [[nodiscard]] int take(float delta);

private:
    double carried_ = 0.0;
};
