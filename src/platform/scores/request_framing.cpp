/*
 * Follows a connection's bytes and keeps its place between calls, so a head or a body may be split
 * over many calls of feed. The bytes of a head gather in line_ until CR LF hands the line to
 * endLine, which checks it and, at the empty line, sets bodyLeft_ so that feed skips the body. A
 * broken rule, or the end of a head with a Transfer-Encoding, sets done_, after which feed reads
 * nothing more.
 */
#include "platform/scores/request_framing.h"

#include <strings.h>

#include <algorithm>

namespace {

bool nameIs(const std::string& line, std::size_t colon, const char* name) {
    return colon == std::char_traits<char>::length(name) && strncasecmp(line.data(), name, colon) == 0;
}

}  // namespace

void RequestFraming::breaks(int status, const char* why) {
    fault_ = Fault{true, request_, status, why};
    done_ = true;
}

void RequestFraming::feed(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count && !done_; ++i) {
        if (bodyLeft_ > 0) {
            const std::uint64_t skipped = std::min<std::uint64_t>(bodyLeft_, count - i);
            bodyLeft_ -= skipped;
            // The loop's own ++i adds the last one: with 10 body bytes left and 4 at hand,
            // bodyLeft_ falls to 6 and i ends at count.
            i += static_cast<std::size_t>(skipped) - 1;
            continue;
        }
        const char c = bytes[i];
        if (++headBytes_ > limits_.head) return breaks(431, "the request's head is too large");
        if (afterCr_) {
            if (c != '\n') return breaks(400, "a line of the request's head ends in a bare CR");
            afterCr_ = false;
            endLine();
        } else if (c == '\r') {
            afterCr_ = true;
        } else if (c == '\n') {
            return breaks(400, "a line of the request's head ends in a bare LF");
        } else {
            line_ += c;
            if (lineIndex_ == 0 && line_.size() > limits_.requestLine) {
                return breaks(414, "the request's line is too long");
            }
        }
    }
}

void RequestFraming::endLine() {
    if (line_.empty()) {
        if (lineIndex_ == 0) {  // empty lines before a request are read as nothing
            headBytes_ = 0;
            return;
        }
        // The head's end: its body, then the next request.
        if (chunked_) {
            done_ = true;  // answered and closed: nothing after it is read
            return;
        }
        bodyLeft_ = bodyLength_;
        ++request_;
        lineIndex_ = 0;
        headBytes_ = 0;
        lengths_ = 0;
        bodyLength_ = 0;
        return;
    }
    const std::string line = std::move(line_);
    line_.clear();
    if (lineIndex_++ == 0) return;  // the request line: the library reads it
    // lineIndex_ has just been raised and counts the request line too: at a limit of 64, the 65th
    // header line is refused.
    if (lineIndex_ - 1 > limits_.headerLines) return breaks(431, "the request has too many header lines");
    if (line.front() == ' ' || line.front() == '\t') return breaks(400, "a header line of the request is folded");
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return breaks(400, "a header line of the request has no name");
    // Only a blank before the colon is refused; one after it belongs to the value.
    if (line.find_first_of(" \t") < colon) return breaks(400, "a header's name holds a space");
    if (nameIs(line, colon, "Content-Length")) {
        if (++lengths_ > 1) return breaks(400, "the request has two lengths");
        const std::size_t first = line.find_first_not_of(" \t", colon + 1);
        const std::size_t last = line.find_last_not_of(" \t");
        const std::string digits = first == std::string::npos ? "" : line.substr(first, last - first + 1);
        // Eighteen digits at most keep the value below 10^18, so stoull cannot overflow 64 bits; a
        // value of blanks alone is empty here and refused.
        if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return breaks(400, "the request's length is not a number");
        }
        bodyLength_ = std::stoull(digits);
    } else if (nameIs(line, colon, "Transfer-Encoding")) {
        chunked_ = true;
    }
}
