#include "platform/desktop/replay_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/replay_format.h"

namespace {

constexpr const char* kTemporaryStart = ".zelmur-";
constexpr const char* kTemporaryEnd = ".part";
// A write takes milliseconds: a temporary file this old was left by a game
// killed while it wrote, not one still writing.
constexpr std::time_t kStaleTemporarySeconds = 60 * 60;
// Names tried for one game before the folder is given up as full of them.
constexpr int kMostNamesTried = 1000;

bool say(std::string& error, const std::string& why) {
    error = why;
    return false;
}

bool sayErrno(std::string& error) { return say(error, std::strerror(errno)); }

// Closes a file descriptor on every way out.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    // Closes it now, where the close can fail and must be heard: the last
    // write to some file systems is only reported here.
    [[nodiscard]] bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool isTemporaryName(const std::string& name) {
    const std::size_t start = std::strlen(kTemporaryStart);
    const std::size_t end = std::strlen(kTemporaryEnd);
    return name.size() > start + end && name.compare(0, start, kTemporaryStart) == 0 &&
           name.compare(name.size() - end, end, kTemporaryEnd) == 0;
}

void removeStaleTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name)) continue;
        struct stat info {};
        if (fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_mtime < now - kStaleTemporarySeconds) {
            unlinkat(dirfd(dir), name.c_str(), 0);
        }
    }
    closedir(dir);
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Gives the file `from` the name `to` unless a file already has it.
// Returns 0, or the errno (EEXIST where the name is taken).
int nameWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot rename so: a second name for the file is
    // made, which fails where the name is taken, and the first let go.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    // Nor link (FAT): only another game's file of the same second could
    // come between the look and the rename.
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// So that the new name is on the disk too. Not every file system can flush
// a folder; the file's bytes are safe by then either way.
void syncFolder(const std::string& folder) {
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
}

// Waits until `fd` can be read (or has ended); false once `deadline` has passed.
bool waitUntilReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // the read says what is wrong
    }
}

std::string withCopyNumber(const std::string& name, int copy) {
    if (copy == 1) return name;
    const std::size_t dot = name.rfind('.');
    return name.substr(0, dot) + "-" + std::to_string(copy) + name.substr(dot);
}

}  // namespace

std::string replayFileName(const std::tm& ended, std::uint32_t score) {
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d-%H%M%S", &ended);
    return std::string("zelmur-") + when + "-score-" + std::to_string(score) + ".zlmr";
}

bool ReplayFolder::open(const std::string& path, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return sayErrno(error);
    if (!S_ISDIR(info.st_mode)) return say(error, "it is not a folder");
    path_ = path;
    std::string probe;
    const FileDescriptor file(makeTemporary(probe));
    if (file.get() < 0) return sayErrno(error);
    unlink(probe.c_str());
    removeStaleTemporaries(path_);
    return true;
}

int ReplayFolder::makeTemporary(std::string& name) {
    for (int attempt = 0; attempt < kMostNamesTried; ++attempt) {
        name = path_ + "/" + kTemporaryStart + std::to_string(getpid()) + "-" +
               std::to_string(temporaries_++) + kTemporaryEnd;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool ReplayFolder::write(const Replay& replay, std::time_t ended, std::string& error) {
    const std::vector<std::uint8_t> bytes = writeReplay(replay);
    std::string temporary;
    FileDescriptor file(makeTemporary(temporary));
    if (file.get() < 0) return sayErrno(error);
    step(WriteStep::Opened);
    const auto giveUp = [&] {
        const int why = errno;
        unlink(temporary.c_str());
        errno = why;
        return sayErrno(error);
    };
    if (!writeAll(file.get(), bytes)) return giveUp();
    step(WriteStep::Written);
    if (fsync(file.get()) != 0 || !file.close()) return giveUp();
    step(WriteStep::Synced);

    std::tm local{};
    localtime_r(&ended, &local);
    const std::string name = replayFileName(local, replay.finalScore);
    for (int copy = 1; copy <= kMostNamesTried; ++copy) {
        const std::string target = path_ + "/" + withCopyNumber(name, copy);
        const int result = nameWithoutReplacing(temporary, target);
        if (result == EEXIST) continue;
        errno = result;
        if (result != 0) return giveUp();
        lastWritten_ = target;
        step(WriteStep::Named);
        syncFolder(path_);
        return true;
    }
    errno = EEXIST;
    return giveUp();
}

bool readReplayFile(const std::string& path, Replay& replay, std::string& error,
                    std::chrono::milliseconds longest) {
    // Not blocking: a pipe with no one to write into it would wait for ever
    // to open.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return sayErrno(error);
    struct stat info {};
    if (fstat(file.get(), &info) != 0) return sayErrno(error);
    if (S_ISDIR(info.st_mode)) return say(error, "it is a folder");
    const std::string tooLarge =
        "it is larger than any replay (" + std::to_string(kLargestReplayBytes) + " bytes at most)";
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kLargestReplayBytes) {
        return say(error, tooLarge);
    }

    // A pipe or a device is read only once it has something to give: a pipe
    // that no one has opened to write yet reads as ended, and is waited for.
    const bool waitForBytes = !S_ISREG(info.st_mode);
    constexpr std::size_t kMost = kLargestReplayBytes + 1;
    constexpr std::size_t kChunk = 64 * 1024;
    const auto deadline = std::chrono::steady_clock::now() + longest;
    std::vector<std::uint8_t> bytes;
    std::size_t got = 0;
    while (got < kMost) {
        if (waitForBytes && !waitUntilReadable(file.get(), deadline)) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", longest.count() / 1000.0);
            return say(error, std::string("it did not come to its end within ") + seconds + " s");
        }
        if (bytes.size() - got < kChunk) bytes.resize(std::min(kMost, bytes.size() + 4 * kChunk));
        const ssize_t count = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (count > 0) {
            got += static_cast<std::size_t>(count);
        } else if (count == 0) {
            break;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return sayErrno(error);
        }
    }
    if (got > kLargestReplayBytes) return say(error, tooLarge);
    return readReplay(bytes.data(), got, replay, error);
}
