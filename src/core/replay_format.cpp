/*
 * Turns a Replay into bytes and back. writeReplay appends the fields in a set order through
 * Writer, and readReplay takes them in that same order through Reader, which keeps a position and
 * the reason a read failed. Reading refuses what is cut short, out of range, written longer than
 * needed or followed by more bytes, and hands the result over once all checks have passed.
 */
#include "core/replay_format.h"

#include <cstring>
#include <limits>

#include "core/replay_inputs.h"

namespace {

constexpr char kMagic[4] = {'Z', 'L', 'M', 'R'};

// Holds a reference to the caller's vector, which must outlive it. writeReplay also inserts the
// input straight into that vector, and the order holds because nothing is buffered here.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void byte(std::uint8_t value) { out_.push_back(value); }
    void fixed(std::uint64_t value, int bytes) {
        // Lowest byte first, by shifting, so the machine's own byte order does not matter.
        for (int i = 0; i < bytes; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    // Seven bits a byte, the lowest first; the top bit says another follows.
    void varint(std::uint64_t value) {
        // 300 becomes AC 02: its low seven bits, 2C, with the top bit set, then 300 >> 7 = 2.
        while (value >= 0x80) {
            byte(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        byte(static_cast<std::uint8_t>(value));
    }

private:
    std::vector<std::uint8_t>& out_;
};

// Reads the fields in order; the first that is missing or too large stops it
// and names what was wrong.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool byte(std::uint8_t& value, const char* what) {
        if (at_ == size_) return fail(what);
        value = bytes_[at_++];
        return true;
    }
    bool fixed(std::uint64_t& value, int bytes, const char* what) {
        // at_ never passes size_, so this subtraction cannot wrap; adding to at_ instead could.
        if (size_ - at_ < static_cast<std::size_t>(bytes)) return fail(what);
        value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(bytes_[at_++]) << (8 * i);
        return true;
    }
    // A number is written in as few bytes as it takes, so that one replay
    // has one way to be written. Each part is weighed against `most` before
    // it is added: a long run of parts can neither wrap round nor run on.
    bool varint(std::uint64_t& value, std::uint64_t most, const char* what) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t part = 0;
            if (!byte(part, what)) return false;
            const std::uint64_t bits = part & 0x7F;
            // Tested before the shift, which could otherwise push bits out at the top. With `most`
            // 300, the bytes AC 03 fail here, as 3 is more than 300 >> 7 = 2.
            if (bits > (most >> shift)) return tooLarge(what);
            value |= bits << shift;
            // Parts that fit singly can still add up to too much: AD 02 is 45 + 256 = 301, over a
            // limit of 300.
            if (value > most) return tooLarge(what);
            if ((part & 0x80) == 0) {
                // A last part of zero adds nothing, so 80 00 is refused as a longer way to write
                // 0; a lone 00 is 0 itself.
                if (bits == 0 && shift > 0) return overlong(what);
                return true;
            }
        }
        // Reached when ten parts in a row all announce another.
        return tooLarge(what);
    }
    bool bytes(std::vector<std::uint8_t>& out, std::size_t count, const char* what) {
        if (size_ - at_ < count) return fail(what);
        out.assign(bytes_ + at_, bytes_ + at_ + count);
        at_ += count;
        return true;
    }
    [[nodiscard]] bool atEnd() const { return at_ == size_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    // Returns false, as its two neighbours do, so that a failed read ends the caller's && chain
    // with the message of the first failure.
    bool fail(const char* what) {
        error_ = std::string("the replay is cut short: its ") + what + " is missing";
        return false;
    }
    bool tooLarge(const char* what) {
        error_ = std::string("the replay's ") + what + " is larger than any game";
        return false;
    }
    bool overlong(const char* what) {
        error_ = std::string("the replay is damaged: its ") + what +
                 " takes more bytes than it needs";
        return false;
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::string error_;
};

bool say(std::string& error, const std::string& why) {
    error = why;
    return false;
}

}  // namespace

// The order of these calls is the format: a change here needs the same change in readReplay. The
// input's length goes before the input, since nothing in between marks where it ends.
std::vector<std::uint8_t> writeReplay(const Replay& replay) {
    std::vector<std::uint8_t> out;
    Writer write(out);
    for (char c : kMagic) write.byte(static_cast<std::uint8_t>(c));
    write.byte(kReplayFormatVersion);
    write.byte(replay.gameVersion.major);
    write.byte(replay.gameVersion.minor);
    write.byte(replay.gameVersion.patch);
    write.fixed(replay.seed, 4);
    write.varint(replay.drawnBefore);
    write.byte(static_cast<std::uint8_t>(replay.start));
    write.varint(replay.frameCount);
    write.varint(replay.inputs.size());
    out.insert(out.end(), replay.inputs.begin(), replay.inputs.end());
    write.byte(static_cast<std::uint8_t>(replay.end));
    write.varint(replay.finalScore);
    write.varint(replay.finalLevel);
    write.fixed(replay.digest, 8);
    return out;
}

// On failure `error` says why and `replay` keeps what it held; on success `error` is not touched.
bool readReplay(const std::uint8_t* bytes, std::size_t size, Replay& replay, std::string& error) {
    if (size == 0) return say(error, "the replay is empty");
    if (size > kLargestReplayBytes) return say(error, "the replay is larger than a day of play");
    // The size is tested first, so memcmp never reads past a buffer shorter than the mark.
    if (size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        return say(error, "this is not a zelmur replay");
    }
    Reader read(bytes + sizeof kMagic, size - sizeof kMagic);
    Replay r;
    std::uint8_t format = 0;
    if (!read.byte(format, "format version")) return say(error, read.error());
    // Checked before any later field is read, because another format may lay those out
    // differently.
    if (format != kReplayFormatVersion) {
        return say(error, "the replay is of format " + std::to_string(format) +
                              ", which this game cannot read (it reads format " +
                              std::to_string(kReplayFormatVersion) + ")");
    }
    std::uint64_t seed = 0, inputBytes = 0, score = 0, level = 0;
    std::uint8_t start = 0, end = 0;
    // Scores and levels stop at 2147483647, so narrowing them to 32 bits below loses nothing.
    const std::uint64_t mostInt = std::numeric_limits<std::int32_t>::max();
    const bool header = read.byte(r.gameVersion.major, "game version") &&
                        read.byte(r.gameVersion.minor, "game version") &&
                        read.byte(r.gameVersion.patch, "game version") &&
                        read.fixed(seed, 4, "seed") &&
                        read.varint(r.drawnBefore, kMostDrawsBefore, "count of numbers drawn") &&
                        read.byte(start, "start");
    if (!header) return say(error, read.error());
    // The raw byte is compared with the last enumerator before it is cast, so 2 or more never
    // becomes a ReplayStart.
    if (start > static_cast<std::uint8_t>(ReplayStart::AtGameOver)) {
        return say(error, "the replay begins in a way that no game begins");
    }
    // The length is held to its limit here, then to the bytes that remain in bytes(), before
    // anything is copied.
    if (!read.varint(r.frameCount, kMostReplayFrames, "count of frames") ||
        !read.varint(inputBytes, kLargestReplayBytes, "input's length") ||
        !read.bytes(r.inputs, static_cast<std::size_t>(inputBytes), "input") ||
        !read.byte(end, "end") || !read.varint(score, mostInt, "final score") ||
        !read.varint(level, mostInt, "final level") || !read.fixed(r.digest, 8, "digest")) {
        return say(error, read.error());
    }
    if (end > static_cast<std::uint8_t>(ReplayEnd::Quit)) {
        return say(error, "the replay ends in a way that no game ends");
    }
    if (!read.atEnd()) return say(error, "the replay goes on past its end");
    std::string why;
    // The input must also agree with the frame count read from the same file, which the field
    // reads above cannot tell.
    if (!checkReplayInputs(r.inputs, r.frameCount, why)) return say(error, "the replay is damaged: " + why);
    r.seed = static_cast<std::uint32_t>(seed);
    r.start = static_cast<ReplayStart>(start);
    r.end = static_cast<ReplayEnd>(end);
    r.finalScore = static_cast<std::uint32_t>(score);
    r.finalLevel = static_cast<std::uint32_t>(level);
    replay = std::move(r);
    return true;
}
