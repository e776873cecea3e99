#pragma once

#include "core/game.h"
#include "core/wheel_steps.h"
#include "platform/web/webgl_canvas.h"
#include "view/display_list.h"

// The keys the game listens to, by the numbers the page's script sends.
enum class PageKey { Left = 0, Right = 1, Space = 2, Escape = 3 };

// One game in the page, from its launch until Escape: the canvas it draws
// into, and the frames, paced by a timer as the desktop paces them by sleeping.
//
// The browser hands the page its input between frames, on the one thread
// that also runs the frames, so each input reaches the game before the next
// frame's rules, as the desktop's event queue does.
class WebSession {
  public:
    WebSession() = default;
    // Stops the frames: no timer is left behind.
    ~WebSession();
    WebSession(const WebSession&) = delete;
    WebSession& operator=(const WebSession&) = delete;

    // Opens the canvas, gives the game its start values and plays the first
    // frame. Returns false where the page has no WebGL to draw with.
    bool start(const char* canvasSelector);

    // Returns false for the key that ends the game.
    [[nodiscard]] bool pressKey(PageKey key);
    // Wheel notches, positive away from the player, as SFML counts them.
    void turnWheel(float notches);
    // A pointer in canvas pixels of the 800 x 600 picture.
    void pressPointer(int x, int y);
    void movePointer(int x, int y);
    void releasePointer();

  private:
    static void playFrameOnTimer(void* session);
    void playFrame();

    Game game_;
    WebGlCanvas canvas_;
    WheelSteps wheel_;
    DisplayList frame_;
    long timer_ = 0;
};
