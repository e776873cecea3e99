/*
 * Finds, reads and replaces the player's settings file. settingsPath() builds the path from the
 * two environment values, and an empty path means there is nowhere to keep settings: loading then
 * returns quietly, while saving fails with a reason. Loading turns problems into a warning and
 * does not stop the game. Saving makes the folders, writes a temporary file beside the target and
 * renames it over the old one, so a failed write leaves the earlier settings in place.
 */
#include "platform/desktop/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// An unset, empty or relative value is refused alike, so settingsPath() moves on to its next
// choice.
bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// "/a/b" gives "/a"; "/a" gives "/", and so does "/" itself, which is what ends the recursion in
// makeFolders().
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes the folder and those above it that are missing, as mkdir -p does,
// readable by the player alone as the XDG rules ask.
bool makeFolders(const std::string& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    // Only a missing folder is worth making. Other errors, such as a denied search, are returned
    // with errno intact for the caller's message.
    if (errno != ENOENT) return false;
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent)) return false;
    // EEXIST is accepted because another process may make the folder between the stat and the
    // mkdir.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure too, or the loop might never end.
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

std::string unreadable(const std::string& path, const std::string& why) {
    return "zelmur: the settings in " + path + " do not read (" + why + "); the defaults are used";
}

}  // namespace

std::string settingsPath(const char* xdgConfigHome, const char* home) {
    std::string folder;
    if (absolute(xdgConfigHome)) {
        folder = xdgConfigHome;
    } else if (absolute(home)) {
        folder = std::string(home) + "/.config";
    } else {
        return "";
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // With the root as folder, clearing it avoids a doubled slash: "/" gives "/zelmur/settings",
    // and "/cfg/" gives "/cfg/zelmur/settings".
    if (folder == "/") folder.clear();
    return folder + "/zelmur/settings";
}

LoadedSettings loadSettingsFile(const std::string& path) {
    LoadedSettings loaded;
    if (path.empty()) return loaded;
    // Not blocking: a pipe put there would otherwise hold the game at its start.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No file yet is the normal state before the first save, so it brings no warning.
        if (errno != ENOENT) loaded.warning = unreadable(path, std::strerror(errno));
        return loaded;
    }
    std::string text;
    struct stat status {};
    std::string error;
    // Checks the opened descriptor and not the path, so what is checked is what gets read. A
    // folder can be opened read-only and is turned away here, as is a pipe.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a file";
    } else {
        char buffer[1024];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                error = std::strerror(errno);
                break;
            }
            if (got == 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
            // One byte past the largest is enough to know it is too large.
            if (text.size() > kLargestSettingsText) break;
        }
    }
    close(fd);
    if (error.empty()) {
        SettingsRead read = readSettingsText(text);
        error = read.error;
        loaded.settings = std::move(read.settings);
    }
    if (!error.empty()) loaded.warning = unreadable(path, error);
    return loaded;
}

bool saveSettingsFile(const std::string& path, const PlayerSettings& settings, std::string& error) {
    const std::string folder = folderOf(path);
    if (path.empty() || !makeFolders(folder)) {
        error = path.empty() ? "no folder for settings (neither XDG_CONFIG_HOME nor HOME is set)"
                             : "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    // In the same folder as the target, because rename cannot cross file systems. mkostemp writes
    // the name it chose over the X's, so `temporary` is the real path afterwards.
    std::string temporary = folder + "/.settings-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write into " + folder + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, settingsText(settings)) && fsync(fd) == 0;
    // Saved before close(), which may change errno and hide why the write failed.
    const int writeErrno = errno;
    // The order matters: close() runs whatever happened before, and the rename is reached only if
    // the write, the flush and the close all succeeded.
    if (close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
