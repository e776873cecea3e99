// libFuzzer target: any body a client may send as a submitted game. Reading
// it must never crash, hang or take a text that is not one spelling of its
// bytes; every refusal has a reason of one line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/scores/base64url.h"
#include "platform/scores/submission.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "zelmur_fuzz_submission: %s\n", what.c_str());
    std::abort();
}

void checkOneLine(const std::string& why) {
    if (why.empty() || why.find('\n') != std::string::npos) fail("a refusal without a one-line reason");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // The body itself as a replay's text: one spelling for one set of bytes.
    if (const auto bytes = fromBase64url(body); bytes && toBase64url(*bytes) != body) {
        fail("base64url text that does not write back to itself");
    }
    Submission submission;
    if (!readSubmission(body, submission)) return 0;
    std::vector<std::uint8_t> bytes;
    Replay replay;
    const std::string why = readSubmittedReplay(submission, bytes, replay);
    if (!why.empty()) {
        checkOneLine(why);
        return 0;
    }
    if (toBase64url(bytes) != submission.replayText) fail("a replay taken from another spelling");
    return 0;
}
