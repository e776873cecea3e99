/*
 * Refills a vertex buffer by converting the given vertices in order.
 */
#include "platform/desktop/sfml_picture.h"

void toSfml(const Vertex* first, std::size_t count, std::vector<sf::Vertex>& out) {
    out.clear();
    for (std::size_t i = 0; i < count; ++i) out.push_back(toSfml(first[i]));
}
