/*
 * Turns recorded frames into one flat run of bytes and back. encodeFrames walks the frames and
 * their runs and appends each value through a Writer; decodeFrames takes the same fields in the
 * same order from a Reader and rebuilds the lists with their add methods. Writer and Reader must
 * agree on the order and width of every field, so a change to writeRun needs its twin in readRun.
 * A failed read returns false up the whole chain, and the reason the Reader kept becomes the
 * caller's error.
 */
#include "picture/display_list_file.h"

#include <cstring>

namespace {

// Four chars and not a string literal, so that sizeof is 4 and no terminating zero gets into the
// file or the comparison.
constexpr char kMagic[4] = {'Z', 'D', 'L', '1'};

// The kinds as the file stores them, kept apart from DisplayList::Kind: reordering that enum
// leaves the format alone, while changing a value here makes existing files unreadable.
enum RunKind : std::uint8_t { kLines = 0, kCircles = 1, kRect = 2 };

// Appends to a vector it does not own, which must outlive it.
class Writer {
  public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint8_t value) { out_.push_back(value); }
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) out_.push_back((value >> shift) & 0xFF);
    }
    void f32(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        u32(bits);
    }
    void point(Point p) {
        f32(p.x);
        f32(p.y);
    }
    void color(Color c) {
        u8(c.r);
        u8(c.g);
        u8(c.b);
        u8(c.a);
    }

  private:
    std::vector<std::uint8_t>& out_;
};

// Reads from a byte range; every read fails once the range runs out, and
// the first failure's reason is kept.
class Reader {
  public:
    Reader(const std::uint8_t* bytes, std::size_t size) : at_(bytes), end_(bytes + size) {}

    bool u8(std::uint8_t& value) {
        if (!has(1)) return false;
        value = *at_++;
        return true;
    }
    bool u32(std::uint32_t& value) {
        if (!has(4)) return false;
        value = 0;
        // The byte is widened before the shift: as a plain int, a top byte of 0x80 or more would
        // be shifted into the sign bit.
        for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t{*at_++} << shift;
        return true;
    }
    bool f32(float& value) {
        std::uint32_t bits = 0;
        if (!u32(bits)) return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool point(Point& p) { return f32(p.x) && f32(p.y); }
    bool color(Color& c) { return u8(c.r) && u8(c.g) && u8(c.b) && u8(c.a); }

    // A count of items of `itemSize` bytes that the rest of the file can hold,
    // so that a corrupt count cannot make the reader reserve gigabytes.
    bool count(std::uint32_t& value, std::size_t itemSize) {
        if (!u32(value)) return false;
        // Dividing what is left avoids the product value * itemSize, which could wrap where size_t
        // has 32 bits. With 30 bytes left and 12-byte items, 30 / 12 = 2, so a count of 3 is
        // refused; 0 always passes.
        if (value > static_cast<std::size_t>(end_ - at_) / itemSize) {
            return fail("a count larger than the rest of the file");
        }
        return true;
    }
    bool magic() {
        if (!has(sizeof kMagic) || std::memcmp(at_, kMagic, sizeof kMagic) != 0) {
            return fail("not a display-list file (no \"ZDL1\" at its start)");
        }
        at_ += sizeof kMagic;
        return true;
    }

    // Always returns false, so that a caller can refuse and give the reason in one return
    // statement.
    bool fail(const std::string& reason) {
        if (error_.empty()) error_ = reason;
        return false;
    }
    [[nodiscard]] bool atEnd() const { return at_ == end_; }
    [[nodiscard]] const std::string& error() const { return error_; }

  private:
    bool has(std::size_t bytes) {
        // Compares lengths rather than at_ + bytes with end_, since forming a pointer past the
        // range is undefined. Nothing is consumed on failure.
        if (static_cast<std::size_t>(end_ - at_) >= bytes) return true;
        return fail("the file ends too early");
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
    std::string error_;
};

// Bytes per item in the file: a vertex is two floats and four color bytes, 8 + 4 = 12; a circle
// has a radius more, 16. A run takes at least its kind and count, 1 + 4 = 5, which is what bounds
// a run count.
constexpr std::size_t kVertexBytes = 12;
constexpr std::size_t kCircleBytes = 16;
constexpr std::size_t kRunBytes = 5;

// A run is a range in the list's array for its kind, so items are indexed from run.first and not
// from 0.
void writeRun(Writer& out, const DisplayList& list, const DisplayList::Run& run) {
    switch (run.kind) {
        case DisplayList::Kind::Lines:
            out.u8(kLines);
            out.u32(static_cast<std::uint32_t>(run.count));
            for (std::size_t i = run.first; i < run.first + run.count; ++i) {
                out.point(list.lineVertices()[i].position);
                out.color(list.lineVertices()[i].color);
            }
            break;
        case DisplayList::Kind::Circle:
            out.u8(kCircles);
            out.u32(static_cast<std::uint32_t>(run.count));
            for (std::size_t i = run.first; i < run.first + run.count; ++i) {
                const CircleItem& circle = list.circles()[i];
                out.point(circle.position);
                out.f32(circle.radius);
                out.color(circle.outline);
            }
            break;
        case DisplayList::Kind::Rect:
            out.u8(kRect);
            out.u32(1);
            out.point(list.rects()[run.first].size);
            out.color(list.rects()[run.first].fill);
            break;
    }
}

bool readRun(Reader& in, DisplayList& list) {
    std::uint8_t kind = 0;
    std::uint32_t count = 0;
    if (!in.u8(kind)) return false;
    switch (kind) {
        case kLines:
            if (!in.count(count, kVertexBytes)) return false;
            // The loop below takes vertices in pairs: a count of 3 would make it read a fourth
            // vertex out of the next run's bytes.
            if (count % 2 != 0) return in.fail("a line run with an odd number of vertices");
            for (std::uint32_t i = 0; i < count; i += 2) {
                Vertex from{}, to{};
                if (!in.point(from.position) || !in.color(from.color) || !in.point(to.position) ||
                    !in.color(to.color)) {
                    return false;
                }
                list.addLine(from, to);
            }
            return true;
        case kCircles:
            if (!in.count(count, kCircleBytes)) return false;
            for (std::uint32_t i = 0; i < count; ++i) {
                CircleItem circle{};
                if (!in.point(circle.position) || !in.f32(circle.radius) ||
                    !in.color(circle.outline)) {
                    return false;
                }
                list.addCircle(circle);
            }
            return true;
        case kRect: {
            // A plain u32 is enough here: only 1 is accepted, so the count never sets how much is
            // read.
            if (!in.u32(count)) return false;
            if (count != 1) return in.fail("a rectangle run that is not one rectangle");
            RectItem rect{};
            if (!in.point(rect.size) || !in.color(rect.fill)) return false;
            list.addRect(rect);
            return true;
        }
        default:
            // Without a known kind the size of the items is unknown too, so the run cannot be
            // skipped and reading stops.
            return in.fail("a run of unknown kind " + std::to_string(kind));
    }
}

}  // namespace

std::vector<std::uint8_t> encodeFrames(const RecordedFrames& recorded) {
    std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
    Writer out(bytes);
    out.u32(recorded.width);
    out.u32(recorded.height);
    out.u32(static_cast<std::uint32_t>(recorded.frames.size()));
    for (const DisplayList& list : recorded.frames) {
        out.u32(static_cast<std::uint32_t>(list.runs().size()));
        for (const DisplayList::Run& run : list.runs()) writeRun(out, list, run);
    }
    return bytes;
}

bool decodeFrames(const std::uint8_t* bytes, std::size_t size, RecordedFrames& recorded,
                  std::string& error) {
    Reader in(bytes, size);
    std::uint32_t frameCount = 0;
    bool ok = in.magic() && in.u32(recorded.width) && in.u32(recorded.height) &&
              in.count(frameCount, sizeof(std::uint32_t));
    // Cleared even when the header was refused, so that no frames of an earlier load remain.
    recorded.frames.clear();
    for (std::uint32_t frame = 0; ok && frame < frameCount; ++frame) {
        // This reference holds only for this turn of the loop: the next emplace_back may move the
        // frames.
        DisplayList& list = recorded.frames.emplace_back();
        std::uint32_t runCount = 0;
        ok = in.count(runCount, kRunBytes);
        for (std::uint32_t run = 0; ok && run < runCount; ++run) ok = readRun(in, list);
    }
    if (ok && !in.atEnd()) ok = in.fail("bytes left after the last frame");
    error = in.error();
    return ok;
}
