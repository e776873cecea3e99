/*
 * Checks the display-list format from both sides: what encodeFrames writes must come back
 * unchanged through decodeFrames, and damaged bytes must be refused with a fitting reason. All the
 * tests start from the one sample of sampleFrames, whose encoded layout the corruption table
 * addresses by fixed offsets. A change to the sample's first frame or to the format therefore
 * means working those offsets out again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "picture/display_list_file.h"

namespace {

// Every kind of run, floats that need all their bits (negative, fractional,
// beyond the picture), two line runs split by circles, a frame with nothing
// drawn and one that is only an opaque veil.
RecordedFrames sampleFrames() {
    RecordedFrames recorded;
    recorded.width = 800;
    recorded.height = 600;
    DisplayList& first = recorded.frames.emplace_back();
    // This rectangle has to stay the first run: the corruption offsets 20, 21 and 38 count on its
    // 17 bytes coming straight after the run count.
    first.addRect({{800.f, 600.f}, {0, 0, 0, 50}});
    first.addLine({{-3.25f, 0.1f}, {255, 0, 0, 32}}, {{812.5f, 599.99f}, {1, 2, 3, 255}});
    first.addLine({{400.f, 300.f}, {255, 255, 255, 128}}, {{1e-7f, -1e6f}, {9, 8, 7, 6}});
    first.addCircle({{390.f, 290.f}, 10.f, {255, 0, 0, 255}});
    first.addCircle({{12.345f, 67.89f}, 5.f, {220, 0, 0, 255}});
    // Gives a line run whose range does not begin at the start of lineVertices(), so a codec that
    // ignored Run::first would be caught.
    first.addLine({{0.f, 0.f}, {0, 255, 0, 255}}, {{1.f, 1.f}, {0, 0, 255, 255}});
    // A frame without runs is just a run count of 0, the four bytes that decodeFrames takes as the
    // least a frame can need.
    recorded.frames.emplace_back();
    recorded.frames.emplace_back().addRect({{800.f, 600.f}, {0, 0, 0, 255}});
    return recorded;
}

// Compares bit patterns because == on floats is looser and stricter at once: it takes 0 and -0 as
// equal, and a NaN as different from itself.
void expectSameBits(float a, float b) {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    EXPECT_EQ(x, y) << a << " vs " << b;
}

// Each size is asserted before its loop, since indexing the shorter list would run past its end. A
// failed ASSERT leaves only this function, so the calling test goes on to its next frame.
void expectSameList(const DisplayList& a, const DisplayList& b) {
    ASSERT_EQ(a.runs().size(), b.runs().size());
    for (std::size_t i = 0; i < a.runs().size(); ++i) {
        EXPECT_EQ(a.runs()[i].kind, b.runs()[i].kind) << "run " << i;
        EXPECT_EQ(a.runs()[i].first, b.runs()[i].first) << "run " << i;
        EXPECT_EQ(a.runs()[i].count, b.runs()[i].count) << "run " << i;
    }
    ASSERT_EQ(a.lineVertices().size(), b.lineVertices().size());
    for (std::size_t i = 0; i < a.lineVertices().size(); ++i) {
        expectSameBits(a.lineVertices()[i].position.x, b.lineVertices()[i].position.x);
        expectSameBits(a.lineVertices()[i].position.y, b.lineVertices()[i].position.y);
        EXPECT_TRUE(a.lineVertices()[i].color == b.lineVertices()[i].color) << "vertex " << i;
    }
    ASSERT_EQ(a.circles().size(), b.circles().size());
    for (std::size_t i = 0; i < a.circles().size(); ++i) {
        expectSameBits(a.circles()[i].position.x, b.circles()[i].position.x);
        expectSameBits(a.circles()[i].position.y, b.circles()[i].position.y);
        expectSameBits(a.circles()[i].radius, b.circles()[i].radius);
        EXPECT_TRUE(a.circles()[i].outline == b.circles()[i].outline) << "circle " << i;
    }
    ASSERT_EQ(a.rects().size(), b.rects().size());
    for (std::size_t i = 0; i < a.rects().size(); ++i) {
        EXPECT_TRUE(a.rects()[i].size == b.rects()[i].size) << "rect " << i;
        EXPECT_TRUE(a.rects()[i].fill == b.rects()[i].fill) << "rect " << i;
    }
}

// For tests that care only about the verdict and the reason; the decoded frames are dropped.
bool decodes(const std::vector<std::uint8_t>& bytes, std::string& error) {
    RecordedFrames decoded;
    return decodeFrames(bytes.data(), bytes.size(), decoded, error);
}

TEST(DisplayListFile, ReadsBackEveryRunBitForBit) {
    const RecordedFrames recorded = sampleFrames();
    const std::vector<std::uint8_t> bytes = encodeFrames(recorded);
    RecordedFrames decoded;
    std::string error;
    ASSERT_TRUE(decodeFrames(bytes.data(), bytes.size(), decoded, error)) << error;
    EXPECT_EQ(decoded.width, 800u);
    EXPECT_EQ(decoded.height, 600u);
    ASSERT_EQ(decoded.frames.size(), recorded.frames.size());
    for (std::size_t i = 0; i < recorded.frames.size(); ++i) {
        // Adds the frame's number to any failure reported inside expectSameList, whose own
        // messages name only the run or item.
        SCOPED_TRACE("frame " + std::to_string(i));
        expectSameList(recorded.frames[i], decoded.frames[i]);
    }
}

TEST(DisplayListFile, IsLittleEndianWithTheSizesFirst) {
    const std::vector<std::uint8_t> bytes = encodeFrames(sampleFrames());
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + 16);
    // 800 is 0x0320 and 600 is 0x0258, so their low bytes 0x20 and 0x58 come first; the last four
    // bytes are the frame count, 3.
    EXPECT_EQ(head, (std::vector<std::uint8_t>{'Z', 'D', 'L', '1', 0x20, 0x03, 0, 0, 0x58, 0x02, 0,
                                               0, 3, 0, 0, 0}));
}

// A file cut anywhere, as an interrupted write or download leaves it.
TEST(DisplayListFile, RefusesEveryCutOfAWholeFile) {
    const std::vector<std::uint8_t> bytes = encodeFrames(sampleFrames());
    // Stops one short of the whole size, which would decode. A cut to 2 bytes fails at the magic,
    // one to 10 bytes inside the height, and one to 16 at the frame count, as 3 frames cannot fit
    // in 0 bytes.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + size);
        std::string error;
        EXPECT_FALSE(decodes(cut, error)) << "cut to " << size << " bytes";
        EXPECT_FALSE(error.empty()) << "cut to " << size << " bytes";
    }
}

// One way to damage the encoded sample and the refusal it must cause. The bytes replace as many in
// place, so the file keeps its length unless they are appended.
struct Corruption {
    const char* name;
    std::size_t offset;  // where the bytes are overwritten; past the end appends
    std::vector<std::uint8_t> bytes;
    const char* reason;  // a part of the error
};

// Offsets in the sample: the header is 16 bytes, the first frame's run count
// 4 more; its first run, the veil, starts at 20 with its kind, its count at
// 21, and takes 17 bytes; the first line run's count is at 38.
const Corruption kCorruptions[] = {
    {"another format", 0, {'P', 'N', 'G', '!'}, "not a display-list file"},
    {"a frame count past the file", 12, {0xFF, 0xFF, 0xFF, 0xFF}, "larger than the rest"},
    {"a run count past the file", 16, {0xFF, 0xFF, 0xFF, 0x7F}, "larger than the rest"},
    {"an unknown run kind", 20, {7}, "unknown kind 7"},
    {"two rectangles in one run", 21, {2, 0, 0, 0}, "not one rectangle"},
    {"a line run of three vertices", 38, {3, 0, 0, 0}, "odd number"},
    {"a vertex count past the file", 38, {0xFE, 0xFF, 0xFF, 0xFF}, "larger than the rest"},
    {"a byte after the last frame", SIZE_MAX, {0}, "bytes left"},
};

TEST(DisplayListFile, RefusesCorruptFilesWithTheReason) {
    const std::vector<std::uint8_t> whole = encodeFrames(sampleFrames());
    for (const Corruption& corruption : kCorruptions) {
        // A fresh copy for each case, so that one corruption cannot hide behind the one before it.
        std::vector<std::uint8_t> bytes = whole;
        if (corruption.offset == SIZE_MAX) {
            bytes.insert(bytes.end(), corruption.bytes.begin(), corruption.bytes.end());
        } else {
            // The copy does not grow the vector: offset plus the number of bytes must stay within
            // the encoded sample.
            std::copy(corruption.bytes.begin(), corruption.bytes.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(corruption.offset));
        }
        std::string error;
        EXPECT_FALSE(decodes(bytes, error)) << corruption.name;
        // Checking the reason as well shows that the intended check refused the file, and not some
        // later one that tripped over the same bytes.
        EXPECT_NE(error.find(corruption.reason), std::string::npos)
            << corruption.name << ": " << error;
    }
}

}  // namespace
