#include <gtest/gtest.h>

#include "view/picture_fit.h"

namespace {

struct FitCase {
    const char* name;
    Point window;
    Point origin;
    Point size;
    float scale;
};

// The game's 800 x 600 in windows of every shape: bars at the sides of a wide
// window, above and below in a tall one, none where the shape is the
// picture's, and a whole picture, however small, in a tiny one.
const FitCase kFitCases[] = {
    {"exact", {800, 600}, {0, 0}, {800, 600}, 1.f},
    {"full HD, bars at the sides", {1920, 1080}, {240, 0}, {1440, 1080}, 1.8f},
    {"maximised 1280 x 800", {1280, 800}, {106, 0}, {1067, 800}, 800.f / 600},
    {"tall, bars above and below", {600, 1000}, {0, 275}, {600, 450}, 0.75f},
    {"smaller, wide", {500, 300}, {50, 0}, {400, 300}, 0.5f},
    {"twice, 4:3", {1600, 1200}, {0, 0}, {1600, 1200}, 2.f},
    {"odd bar split", {801, 600}, {0, 0}, {800, 600}, 1.f},
    {"tiny", {12, 9}, {0, 0}, {12, 9}, 0.015f},
    {"one pixel", {1, 1}, {0, 0}, {1, 1}, 1.f / 800},
    {"a line of a window", {1000, 1}, {499, 0}, {1, 1}, 1.f / 600},
};

TEST(PictureFit, FitsTheWholePictureCentredInItsShape) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.name);
        const PictureFit fit = fitPicture(kPictureSize, c.window);
        EXPECT_EQ(fit.origin, c.origin) << fit.origin.x << ", " << fit.origin.y;
        EXPECT_EQ(fit.size, c.size) << fit.size.x << " x " << fit.size.y;
        EXPECT_FLOAT_EQ(fit.scale, c.scale);
        // Inside the window, whatever the rounding.
        EXPECT_LE(fit.origin.x + fit.size.x, c.window.x);
        EXPECT_LE(fit.origin.y + fit.size.y, c.window.y);
    }
}

TEST(PictureFit, AnEmptyWindowShowsNothing) {
    for (const Point window : {Point{0, 0}, Point{0, 600}, Point{800, 0}, Point{-5, 10}}) {
        const PictureFit fit = fitPicture(kPictureSize, window);
        EXPECT_EQ(fit.size, (Point{0, 0}));
        EXPECT_EQ(fit.scale, 0.f);
    }
}

}  // namespace
