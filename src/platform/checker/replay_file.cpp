#include "platform/checker/replay_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

bool failed(std::string& error, const std::string& why) {
    error = why;
    return false;
}

bool failedWith(std::string& error, const char* what, int number) {
    return failed(error, std::string(what) + " (" + std::strerror(number) + ")");
}

// Reads until the end, `most` bytes or the deadline. A descriptor opened here
// is non-blocking: it is read first, and waited on only while a writer has
// nothing yet, so that a FIFO without one ends at once. Standard input is
// the caller's, left as it is, and waited on before each read.
bool readAll(int fd, bool ownDescriptor, std::size_t most, std::vector<std::uint8_t>& bytes,
             std::string& error, Clock::time_point deadline) {
    bytes.clear();
    bool waitFirst = !ownDescriptor;
    std::uint8_t chunk[65536];
    while (bytes.size() < most) {
        if (waitFirst) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return failed(error, "nothing more came to read in time");
            pollfd wanted{fd, POLLIN, 0};
            const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno != EINTR) return failedWith(error, "cannot be read", errno);
            if (ready <= 0) continue;
        }
        const std::size_t want = std::min(sizeof chunk, most - bytes.size());
        const ssize_t got = read(fd, chunk, want);
        if (got > 0) {
            bytes.insert(bytes.end(), chunk, chunk + got);
            waitFirst = !ownDescriptor;
        } else if (got == 0) {
            return true;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitFirst = true;
        } else if (errno != EINTR) {
            return failedWith(error, "cannot be read", errno);
        }
    }
    return true;
}

}  // namespace

bool readReplayFile(const std::string& path, std::size_t most, std::vector<std::uint8_t>& bytes,
                    std::string& error, int longestMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(longestMs);
    if (path == "-") return readAll(STDIN_FILENO, false, most, bytes, error, deadline);

    // Opening a FIFO without O_NONBLOCK waits for a writer that may never come.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return failedWith(error, "cannot be opened", errno);
    struct stat status {};
    bool read = false;
    if (fstat(fd, &status) != 0) {
        failedWith(error, "cannot be read", errno);
    } else if (S_ISDIR(status.st_mode)) {
        failed(error, "is a folder, not a replay");
    } else {
        read = readAll(fd, true, most, bytes, error, deadline);
    }
    close(fd);
    return read;
}
