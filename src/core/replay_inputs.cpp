#include "core/replay_inputs.h"

using namespace replay_code;

void ReplayInputWriter::add(const FrameInput& input) {
    ++replay_.frameCount;
    if (input.quiet()) {
        // The 128th quiet frame writes 0x7F, the highest wait code; one more would run into the
        // steering codes.
        if (++quiet_ == kLongestWait) flush();
        return;
    }
    flush();
    if (input.start) replay_.inputs.push_back(kStart);
    if (input.lane == FrameInput::kNoSteer) {
        replay_.inputs.push_back(0);  // the start's frame, with no move
    } else {
        // Lanes must stay within 0 to 63: lane 64 would come out as 0xC0, the start code.
        replay_.inputs.push_back(static_cast<std::uint8_t>(kSteer + input.lane));
    }
}

void ReplayInputWriter::flush() {
    flushInto(replay_);
    quiet_ = 0;
}

void ReplayInputWriter::flushInto(Replay& copy) const {
    if (quiet_ > 0) copy.inputs.push_back(static_cast<std::uint8_t>(quiet_ - 1));
}

FrameInput ReplayInputReader::next() {
    FrameInput input;
    if (quietLeft_ > 0) {
        --quietLeft_;
        return input;
    }
    std::uint8_t code = inputs_[at_++];
    if (code == kStart) {
        input.start = true;
        code = inputs_[at_++];
    }
    if (code < kSteer) {
        // This call is itself the first of the code + 1 frames: code 4 gives one quiet frame now
        // and four later.
        quietLeft_ = code;
    } else {
        input.lane = code - kSteer;
    }
    return input;
}

bool checkReplayInputs(const std::vector<std::uint8_t>& inputs, std::uint64_t frames,
                       std::string& error) {
    std::uint64_t coded = 0;
    bool started = false;
    // A run of quiet frames shorter than the longest is whole: the writer
    // codes the next frame otherwise, so another run after it is a second
    // spelling of the same frames.
    bool afterShortRun = false;
    for (std::size_t at = 0; at < inputs.size(); ++at) {
        std::uint8_t code = inputs[at];
        const bool startsPlay = code == kStart;
        if (startsPlay) {
            // A replay holds one game, and a game starts once.
            if (started) {
                error = "the input starts play twice";
                return false;
            }
            started = true;
            if (++at == inputs.size()) {
                error = "the input ends in the middle of a frame";
                return false;
            }
            code = inputs[at];
            if (code == kStart) {
                error = "the input starts play twice in one frame";
                return false;
            }
        }
        if (code > kStart) {
            error = "the input holds a code that no replay uses";
            return false;
        }
        const bool quiet = code < kSteer;
        // The start's frame is one frame: 0x00 for no move, or a move.
        if (startsPlay && quiet && code != 0) {
            error = "the input starts play in a run of quiet frames rather than in one frame";
            return false;
        }
        if (!startsPlay && quiet && afterShortRun) {
            error = "the input splits a run of quiet frames that one byte holds";
            return false;
        }
        afterShortRun = !startsPlay && quiet && code + 1u < kLongestWait;
        coded += quiet ? code + 1u : 1u;
        if (coded > frames) break;
    }
    if (coded != frames) {
        error = "the input codes " + std::string(coded > frames ? "more" : "fewer") +
                " frames than the replay counts";
        return false;
    }
    return true;
}
