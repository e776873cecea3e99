/*
 * Draws display lists with SFML and puts each frame in the window by one of two routes. A list
 * that opens with a veil over the whole view is drawn straight into the window; any other is drawn
 * over the picture kept in the texture, which is then copied across. textureHoldsLastFrame_
 * records which route the last frame took, and both the next present and presentAgain rely on it.
 * resize has to come before the first frame, since it gives the texture its size.
 */
#include "platform/desktop/frame_canvas.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include "platform/desktop/sfml_compat.h"
#include "platform/desktop/sfml_picture.h"
#include "view/circle_outline.h"
#include "view/line_quad.h"

namespace {

// A black veil with full alpha over the whole view erases the picture: a clear.
bool erasesEverything(const RectItem& veil, const sf::RenderTarget& target) {
    // Sizes alone decide, because drawDisplayList gives a rect no position and so draws it from 0,
    // 0. They are in the view's units, so the answer depends on the view set at the time.
    const sf::Vector2f size = target.getView().getSize();
    return veil.fill == kBlack && veil.size.x >= size.x && veil.size.y >= size.y;
}

bool startsWithOpaqueVeil(const DisplayList& list, const sf::RenderTarget& target) {
    const auto& runs = list.runs();
    return !runs.empty() && runs.front().kind == DisplayList::Kind::Rect &&
           erasesEverything(list.rects()[runs.front().first], target);
}

// The picture's own pixels over the part of a target that `box` covers.
sf::View pictureView(const sf::FloatRect& box) {
    sf::View view(floatRect(0, 0, kPictureSize.x, kPictureSize.y));
    view.setViewport(box);
    return view;
}

}  // namespace

std::size_t drawDisplayList(sf::RenderTarget& target, const DisplayList& list,
                            DrawScratch& scratch, LineDrawing lines) {
    // One shape serves every rect of the list; only its size and fill change.
    sf::RectangleShape rect;
    std::size_t calls = 0;
    for (const DisplayList::Run& run : list.runs()) {
        switch (run.kind) {
            case DisplayList::Kind::Lines: {
                const Vertex* first = &list.lineVertices()[run.first];
                if (lines == LineDrawing::Quads) {
                    scratch.triangles.clear();
                    appendLineQuads(scratch.triangles, first, run.count);
                    toSfml(scratch.triangles.data(), scratch.triangles.size(), scratch.vertices);
                    target.draw(scratch.vertices.data(), scratch.vertices.size(),
                                sf::PrimitiveType::Triangles);
                } else {
                    toSfml(first, run.count, scratch.vertices);
                    target.draw(scratch.vertices.data(), scratch.vertices.size(),
                                sf::PrimitiveType::Lines);
                }
                break;
            }
            case DisplayList::Kind::Circle:
                scratch.triangles.clear();
                // The whole run's circles are gathered into one triangle list, so they cost a
                // single draw call.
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
                    // Goes on to the next run, past the count below: a clear is not a draw call.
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

FrameCanvas::FrameCanvas() { fitTo(kPictureSize); }

void FrameCanvas::fitTo(Point window) {
    fit_ = fitPicture(kPictureSize, window);
    windowPixels_ = sf::View(floatRect(0, 0, window.x, window.y));
    // A viewport is given in fractions of the target. In a 1000 x 600 window the 800 x 600 picture
    // starts at x = 100, so its box is 0.1, 0, 0.8, 1.
    pictureBox_ = pictureView(floatRect(fit_.origin.x / window.x, fit_.origin.y / window.y,
                                        fit_.size.x / window.x, fit_.size.y / window.y));
    // At 1600 x 1200 the scale is 2 and a line becomes a quad two window pixels wide; at 800 x 600
    // it stays a hairline.
    lines_ = fit_.scale > 1 ? LineDrawing::Quads : LineDrawing::Hairlines;
}

bool FrameCanvas::resize(unsigned width, unsigned height) {
    // Reset ahead of the early returns, so after any call the next trail frame starts from black.
    textureHoldsLastFrame_ = false;
    if (width == 0 || height == 0) return false;  // a minimised window keeps its picture
    fitTo({static_cast<float>(width), static_cast<float>(height)});
    if (!sizeRenderTexture(texture_, static_cast<unsigned>(fit_.size.x),
                           static_cast<unsigned>(fit_.size.y))) {
        return false;
    }
    // Set after the sizing, as SFML gives a newly made target its default view. The texture is the
    // picture's box alone, so the viewport is all of it.
    texture_.setView(pictureView(floatRect(0, 0, 1, 1)));
    return true;
}

void FrameCanvas::present(const DisplayList& list, sf::RenderWindow& window) {
    // Must precede the veil test. copyTextureTo leaves windowPixels_ set, and against a 1600 x
    // 1200 view an 800 x 600 veil would seem too small to erase everything.
    window.setView(pictureBox_);
    if (startsWithOpaqueVeil(list, window)) {
        // Its veil clears the whole window, the bars with the picture.
        drawDisplayList(window, list, scratch_, lines_);
        textureHoldsLastFrame_ = false;
    } else {
        // Trails: the texture keeps the past. When it has just been made, or
        // the frames before went straight to the window, it starts from black.
        if (!textureHoldsLastFrame_) texture_.clear(sf::Color::Black);
        drawDisplayList(texture_, list, scratch_, lines_);
        // Finishes the drawing into the texture, which must be done before its picture is read.
        texture_.display();
        copyTextureTo(window);
        textureHoldsLastFrame_ = true;
    }
    window.display();
}

void FrameCanvas::presentAgain(const DisplayList& last, const DisplayList& overlay,
                               sf::RenderWindow& window) {
    if (textureHoldsLastFrame_) {
        copyTextureTo(window);
    } else {
        // A frame that erased everything before it looks the same drawn again.
        window.clear(sf::Color::Black);
        window.setView(pictureBox_);
        drawDisplayList(window, last, scratch_, lines_);
    }
    // Needed again after copyTextureTo, which leaves the view in window pixels.
    window.setView(pictureBox_);
    // The overlay goes to the window only, so it leaves no mark in the trails when play resumes.
    drawDisplayList(window, overlay, scratch_, lines_);
    window.display();
}

void FrameCanvas::copyTextureTo(sf::RenderWindow& window) {
    // The bars are black; the texture is opaque, so copying it needs no blending.
    window.setView(windowPixels_);
    window.clear(sf::Color::Black);
    sf::Sprite picture(texture_.getTexture());
    picture.setPosition(toSfml(fit_.origin));
    window.draw(picture, sf::RenderStates(sf::BlendNone));
}
