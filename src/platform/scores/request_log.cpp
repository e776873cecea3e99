#include "platform/scores/request_log.h"

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

// Held past this in one place (some 50 ms of a busy thread's lines are a
// third of it), a line's own thread writes what is held: the log keeps
// within a bounded memory however slow its output.
constexpr std::size_t kHeldMost = 1u << 20;

// A text as the client sent it may hold anything: no control character may
// reach the log to forge a line of its own, and a long one is cut.
void appendPrintable(std::string& out, const std::string& text) {
    constexpr std::size_t kLongest = 200;
    if (text.empty()) {
        out += '-';  // a request that never came whole
        return;
    }
    const std::size_t count = std::min(text.size(), kLongest);
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out += byte < 0x20 || byte == 0x7f ? '?' : text[i];
    }
    if (text.size() > kLongest) out += "...";
}

}  // namespace

RequestLog::RequestLog(std::FILE* out) : out_(out), flusher_([this] { flushEvery(); }) {}

RequestLog::~RequestLog() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    flusher_.join();
    const std::lock_guard<std::mutex> writing(writing_);
    writeHeld();
}

void RequestLog::request(const std::string& address, const std::string& method,
                         const std::string& path, int status, double milliseconds) {
    std::string line;
    line.reserve(64 + address.size() + path.size());
    line += ' ';
    appendPrintable(line, address);
    line += ' ';
    appendPrintable(line, method);
    line += ' ';
    appendPrintable(line, path);
    line += ' ';
    line += std::to_string(status);
    line += ' ';
    line += std::to_string(static_cast<long long>(milliseconds + 0.5));
    line += " ms\n";
    const long long second = unixMsNow() / 1000;
    Held& held = held_[std::hash<std::thread::id>{}(std::this_thread::get_id()) % kPlaces];
    bool first = false;
    bool full = false;
    {
        const std::lock_guard<std::mutex> lock(held.mutex);
        if (second != held.second) {
            held.second = second;
            held.secondText = isoTime(second * 1000);
        }
        first = held.lines.empty();
        held.lines += held.secondText;
        held.lines += line;
        full = held.lines.size() > kHeldMost;
    }
    if (first) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!waiting_) {
            waiting_ = true;
            wake_.notify_one();
        }
    }
    if (full) {
        const std::lock_guard<std::mutex> writing(writing_);
        writeHeld();
    }
}

void RequestLog::note(const std::string& text) {
    std::string line = "zelmur-scores: ";
    appendPrintable(line, text);
    line += '\n';
    const std::lock_guard<std::mutex> writing(writing_);
    writeHeld(line);
}

void RequestLog::writeHeld(const std::string& after) {
    std::string lines;
    for (Held& held : held_) {
        const std::lock_guard<std::mutex> lock(held.mutex);
        lines += held.lines;
        held.lines.clear();
    }
    lines += after;
    if (lines.empty()) return;
    std::fwrite(lines.data(), 1, lines.size(), out_);
    std::fflush(out_);
}

void RequestLog::flushEvery() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait(lock, [&] { return stopping_ || waiting_; });
        // Lines that come meanwhile go out with the first.
        wake_.wait_for(lock, kHeldLongest, [&] { return stopping_; });
        // A line held from now on tells again.
        waiting_ = false;
        lock.unlock();
        {
            const std::lock_guard<std::mutex> writing(writing_);
            writeHeld();
        }
        lock.lock();
    }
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
