/*
 * Draws a display list in the order of its runs, so later runs cover earlier ones. FrameCanvas
 * sends the list to its kept texture and then copies the whole texture to the window. resize() has
 * to succeed once before present() has a texture to draw into.
 */
#include "platform/frame_canvas.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/View.hpp>

std::size_t drawDisplayList(sf::RenderTarget& target, const DisplayList& list) {
    // One circle and one rectangle serve the whole list; radius, size, colours and the circle's
    // position are set again before a draw.
    sf::CircleShape circle(0.f, 30);
    circle.setOutlineThickness(1.f);
    circle.setFillColor(sf::Color::Transparent);
    sf::RectangleShape rect;

    for (const DisplayList::Run& run : list.runs()) {
        switch (run.kind) {
            case DisplayList::Kind::Lines:
                // A run is a slice of the shared vertex array, and sf::Lines joins its vertices in
                // pairs.
                target.draw(&list.lineVertices()[run.first], run.count, sf::Lines);
                break;
            case DisplayList::Kind::Circle: {
                const CircleItem& item = list.circles()[run.first];
                circle.setRadius(item.radius);
                circle.setOutlineColor(item.outline);
                // The origin is left at its default, so the position is the top left corner of the
                // circle's box, not its centre.
                circle.setPosition(item.position);
                target.draw(circle);
                break;
            }
            case DisplayList::Kind::Rect: {
                const RectItem& item = list.rects()[run.first];
                // No position is set, so rectangles start at the target's origin.
                rect.setSize(item.size);
                rect.setFillColor(item.fill);
                target.draw(rect);
                break;
            }
        }
    }
    return list.runs().size();
}

bool FrameCanvas::resize(unsigned width, unsigned height) {
    if (width == 0 || height == 0) return false;  // a minimised window keeps its picture
    if (!texture_.create(width, height)) return false;
    // A new texture's contents are undefined, and the fading needs black to start from.
    texture_.clear(sf::Color::Black);
    return true;
}

void FrameCanvas::present(const DisplayList& list, sf::RenderWindow& window) {
    drawDisplayList(texture_, list);
    // SFML needs display() on the texture before its picture is read, or the copy may be out of
    // date.
    texture_.display();
    window.draw(sf::Sprite(texture_.getTexture()));
    window.display();
}
