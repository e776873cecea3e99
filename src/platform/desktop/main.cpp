#include <cstdlib>
#include <ctime>

#include "platform/desktop/frame_loop.h"

int main() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    GameSession session;
    session.run();
    return 0;
}
