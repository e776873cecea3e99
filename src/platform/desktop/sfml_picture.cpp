#include "platform/desktop/sfml_picture.h"

#include <cmath>

void toSfml(const Vertex* first, std::size_t count, std::vector<sf::Vertex>& out) {
    out.clear();
    for (std::size_t i = 0; i < count; ++i) out.push_back(toSfml(first[i]));
}

void toSfmlQuads(const Vertex* first, std::size_t count, std::vector<sf::Vertex>& out) {
    out.clear();
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        const Vertex& from = first[i];
        const Vertex& to = first[i + 1];
        const Point direction = to.position - from.position;
        const float length = std::hypot(direction.x, direction.y);
        if (length == 0.f) continue;
        const Point along = direction * (0.5f / length);
        const Point across{-along.y, along.x};
        const sf::Vertex a = toSfml(Vertex{from.position - along + across, from.color});
        const sf::Vertex b = toSfml(Vertex{from.position - along - across, from.color});
        const sf::Vertex c = toSfml(Vertex{to.position + along + across, to.color});
        const sf::Vertex d = toSfml(Vertex{to.position + along - across, to.color});
        out.insert(out.end(), {a, b, c, c, b, d});
    }
}
