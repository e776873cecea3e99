#include "platform/scores/request_log.h"

#include <chrono>
#include <ctime>

namespace {

// A path as the client sent it may hold anything: no control character may
// reach the log to forge a line of its own, and a long one is cut.
std::string printable(const std::string& text) {
    constexpr std::size_t kLongest = 200;
    if (text.empty()) return "-";  // a request that never came whole
    std::string out;
    for (const char c : text.substr(0, kLongest)) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    return text.size() > kLongest ? out + "..." : out;
}

}  // namespace

void RequestLog::request(const std::string& address, const std::string& method,
                         const std::string& path, int status, double milliseconds) {
    const std::string line = isoTime(unixMsNow()) + " " + printable(address) + " " +
                             printable(method) + " " + printable(path) + " " +
                             std::to_string(status) + " " +
                             std::to_string(static_cast<long long>(milliseconds + 0.5)) + " ms\n";
    const std::lock_guard<std::mutex> lock(mutex_);
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
}

void RequestLog::note(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::fputs(("zelmur-scores: " + printable(text) + "\n").c_str(), out_);
    std::fflush(out_);
}

std::string isoTime(long long unixMs) {
    const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

long long unixMsNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
