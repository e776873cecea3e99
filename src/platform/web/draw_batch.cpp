/*
 * Flattens a display list into one vertex array and the ordered steps that draw it.
 * `batchDisplayList` takes the runs in list order and gives each one step, a range of the array or
 * a clear, so what is drawn later still covers what came before. The line shape chosen by the
 * caller decides whether lines stay lines or become triangles.
 */
#include "platform/web/draw_batch.h"

#include "view/circle_outline.h"
#include "view/line_quad.h"

// On an 800 by 600 target, a black 800 by 600 rect qualifies and one of 799 by 600 does not.
bool erasesEverything(const RectItem& veil, Point targetSize) {
    return veil.fill == kBlack && veil.size.x >= targetSize.x && veil.size.y >= targetSize.y;
}

bool startsWithOpaqueVeil(const DisplayList& list, Point targetSize) {
    const auto& runs = list.runs();
    return !runs.empty() && runs.front().kind == DisplayList::Kind::Rect &&
           erasesEverything(list.rects()[runs.front().first], targetSize);
}

namespace {

void appendRect(std::vector<Vertex>& vertices, const RectItem& rect) {
    const Vertex topLeft{{0, 0}, rect.fill};
    const Vertex topRight{{rect.size.x, 0}, rect.fill};
    const Vertex bottomLeft{{0, rect.size.y}, rect.fill};
    const Vertex bottomRight{rect.size, rect.fill};
    // Two triangles that share the diagonal from top left to bottom right.
    vertices.insert(vertices.end(),
                    {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
}

void appendLines(std::vector<Vertex>& vertices, const Vertex* begin, std::size_t count, LineShape shape) {
    if (shape == LineShape::Hairlines) {
        vertices.insert(vertices.end(), begin, begin + count);
        return;
    }
    appendLineQuads(vertices, begin, count);
}

}  // namespace

void batchDisplayList(const DisplayList& list, Point targetSize, LineShape lines, DrawBatch& batch) {
    batch.vertices.clear();
    batch.steps.clear();
    for (const DisplayList::Run& run : list.runs()) {
        // Taken before the run appends its vertices, so the size afterwards minus `first` is the
        // run's vertex count.
        const std::size_t first = batch.vertices.size();
        switch (run.kind) {
            case DisplayList::Kind::Lines: {
                appendLines(batch.vertices, list.lineVertices().data() + run.first, run.count, lines);
                const auto kind = lines == LineShape::Hairlines ? DrawStep::Kind::Lines
                                                                : DrawStep::Kind::Triangles;
                batch.steps.push_back({kind, first, batch.vertices.size() - first});
                break;
            }
            case DisplayList::Kind::Circle:
                for (std::size_t i = run.first; i < run.first + run.count; ++i) {
                    appendCircleOutline(batch.vertices, list.circles()[i]);
                }
                batch.steps.push_back(
                    {DrawStep::Kind::Triangles, first, batch.vertices.size() - first});
                break;
            case DisplayList::Kind::Rect: {
                // The run's first rect alone is read, so a Rect run must hold exactly one.
                const RectItem& rect = list.rects()[run.first];
                if (erasesEverything(rect, targetSize)) {
                    // A clear needs no vertices; the steps before it stay in the batch.
                    batch.steps.push_back({DrawStep::Kind::Clear, first, 0});
                    break;
                }
                appendRect(batch.vertices, rect);
                batch.steps.push_back({DrawStep::Kind::Triangles, first, 6});
                break;
            }
        }
    }
}
