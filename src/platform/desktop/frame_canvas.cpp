/*
 * Draws display lists by one of two paths. A list that begins by erasing everything goes straight
 * to the window; any other is drawn over the texture, which still holds the earlier frames, and
 * the texture is then copied to the window. textureHoldsLastFrame_ tells whether the texture has
 * the last picture, so present(), presentAgain() and resize() all depend on it being kept up to
 * date.
 */
#include "platform/desktop/frame_canvas.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include "platform/desktop/sfml_compat.h"
#include "platform/desktop/sfml_picture.h"
#include "view/circle_outline.h"

namespace {

// A black veil with full alpha over the whole target erases it: a clear.
bool erasesEverything(const RectItem& veil, const sf::RenderTarget& target) {
    const sf::Vector2u size = target.getSize();
    // Only the size is compared, because rects are drawn at the origin. An 800 by 600 veil erases
    // an 800 by 600 target, but not one 801 wide.
    return veil.fill == kBlack && veil.size.x >= size.x && veil.size.y >= size.y;
}

bool startsWithOpaqueVeil(const DisplayList& list, const sf::RenderTarget& target) {
    const auto& runs = list.runs();
    // The kind is checked before run.first is used as an index into rects().
    return !runs.empty() && runs.front().kind == DisplayList::Kind::Rect &&
           erasesEverything(list.rects()[runs.front().first], target);
}

}  // namespace

std::size_t drawDisplayList(sf::RenderTarget& target, const DisplayList& list,
                            DrawScratch& scratch) {
    sf::RectangleShape rect;
    std::size_t calls = 0;
    for (const DisplayList::Run& run : list.runs()) {
        switch (run.kind) {
            case DisplayList::Kind::Lines:
                toSfml(&list.lineVertices()[run.first], run.count, scratch.vertices);
                target.draw(scratch.vertices.data(), scratch.vertices.size(),
                            sf::PrimitiveType::Lines);
                break;
            case DisplayList::Kind::Circle:
                // The scratch outlives the run, so old triangles go first. All circles of a run
                // share one draw call.
                scratch.triangles.clear();
                for (std::size_t i = run.first; i < run.first + run.count; ++i) {
                    appendCircleOutline(scratch.triangles, list.circles()[i]);
                }
                toSfml(scratch.triangles.data(), scratch.triangles.size(), scratch.vertices);
                target.draw(scratch.vertices.data(), scratch.vertices.size(),
                            sf::PrimitiveType::Triangles);
                break;
            case DisplayList::Kind::Rect: {
                const RectItem& item = list.rects()[run.first];
                if (erasesEverything(item, target)) {
                    target.clear(sf::Color::Black);
                    // Goes on with the next run, past ++calls, so a clear is not counted: a full
                    // veil, lines and circles give 2.
                    continue;
                }
                rect.setSize(toSfml(item.size));
                rect.setFillColor(toSfml(item.fill));
                target.draw(rect);
                break;
            }
        }
        ++calls;
    }
    return calls;
}

std::size_t drawDisplayList(sf::RenderTarget& target, const DisplayList& list) {
    DrawScratch scratch;
    return drawDisplayList(target, list, scratch);
}

bool FrameCanvas::resize(unsigned width, unsigned height) {
    // Set before either return, so the next trailing frame clears the texture first.
    textureHoldsLastFrame_ = false;
    if (width == 0 || height == 0) return false;  // a minimised window keeps its picture
    return sizeRenderTexture(texture_, width, height);
}

void FrameCanvas::present(const DisplayList& list, sf::RenderWindow& window) {
    if (startsWithOpaqueVeil(list, window)) {
        drawDisplayList(window, list, scratch_);
        textureHoldsLastFrame_ = false;
    } else {
        // Trails: the texture keeps the past. When it has just been made, or
        // the frames before went straight to the window, it starts from black.
        if (!textureHoldsLastFrame_) texture_.clear(sf::Color::Black);
        drawDisplayList(texture_, list, scratch_);
        // What was drawn to a render texture is ready to be copied only after display().
        texture_.display();
        copyTextureTo(window);
        textureHoldsLastFrame_ = true;
    }
    window.display();
}

void FrameCanvas::presentAgain(const DisplayList& last, const DisplayList& overlay,
                               sf::RenderWindow& window) {
    // The texture already contains `last`, and drawing it a second time would change the trails.
    if (textureHoldsLastFrame_) {
        copyTextureTo(window);
    } else {
        // A frame that erased everything before it looks the same drawn again.
        window.clear(sf::Color::Black);
        drawDisplayList(window, last, scratch_);
    }
    // The overlay goes on the window alone, so it stays out of the texture and leaves no trail
    // when play goes on.
    drawDisplayList(window, overlay, scratch_);
    window.display();
}

void FrameCanvas::copyTextureTo(sf::RenderWindow& window) {
    // The texture is opaque, so copying it needs no blending.
    window.draw(sf::Sprite(texture_.getTexture()), sf::RenderStates(sf::BlendNone));
}
