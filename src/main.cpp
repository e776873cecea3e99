#include <SFML/Graphics/RenderWindow.hpp>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "core/game.h"
#include "platform/audio.h"
#include "platform/event_dispatch.h"
#include "platform/frame_canvas.h"
#include "platform/window_setup.h"
#include "view/frame.h"

int main() {
    Game game;
    Audio audio;  // declared before the window, so it is released after it
    sf::RenderWindow window;
    FrameCanvas canvas;
    DisplayList frame;

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    openGameWindow(window);
    canvas.resize(window.getSize().x, window.getSize().y);
    audio.reload();
    game.reset();
    audio.startMusic();

    while (handleEvents(window, game, canvas)) {
        const FrameEvents events = game.update();
        audio.play(events.cues);
        if (events.gameOver) {
            // A new game reads its sounds again; the music goes on playing.
            audio.reload();
            audio.startMusic();
        }
        const sf::Vector2u size = window.getSize();
        composeFrame(game, size.x, size.y, frame);
        canvas.present(frame, window);
        game.finishFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(50000));
    }

    // Quit in order: the music stream stops before the window and the audio go.
    audio.stop();
    window.close();
    return 0;
}
