#include "platform/scores/sqlite_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace sqlite {
namespace {

// Whether this process may read (R_OK) or write (W_OK) a file now, as the
// kernel answers for its effective ids. Root, whom the kernel lets write any
// file, is held to the permission bits too (as the kernel holds it to them
// for running a file): a board made read-only by chmod is read-only for
// every server.
bool allows(const std::string& path, const struct stat& status, int mode, std::string& why) {
    const char* verb = mode == W_OK ? "write" : "read";
    if (faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0) {
        why = std::string("cannot ") + verb + " " + path + ": " + errnoText(errno);
        return false;
    }
    const mode_t bits =
        mode == W_OK ? (S_IWUSR | S_IWGRP | S_IWOTH) : (S_IRUSR | S_IRGRP | S_IROTH);
    if (geteuid() == 0 && (status.st_mode & bits) == 0) {
        char permissions[8];
        std::snprintf(permissions, sizeof permissions, "%04o", unsigned(status.st_mode & 07777));
        why = std::string("cannot ") + verb + " " + path + ": its permissions (" + permissions +
              ") let no one " + verb + " it";
        return false;
    }
    return true;
}

}  // namespace

std::string errnoText(int number) {
    return std::error_code(number, std::generic_category()).message();
}

BoardFile::BoardFile(std::string path) : path_(std::move(path)) {
    folder_ = std::filesystem::path(path_).parent_path().string();
    if (folder_.empty()) {
        folder_ = ".";
    }
}

bool BoardFile::mayUse(Use use, FileIdentity& identity, std::string& why) const {
    struct stat status {};
    if (stat(path_.c_str(), &status) != 0) {
        why = "cannot use " + path_ + ": " + errnoText(errno);
        return false;
    }
    identity = {status.st_dev, status.st_ino};
    if (!allows(path_, status, use == Use::Writing ? W_OK : R_OK, why)) {
        return false;
    }
    if (use == Use::Reading) {
        return true;
    }
    struct stat folderStatus {};
    if (stat(folder_.c_str(), &folderStatus) != 0) {
        why = "cannot use the folder " + folder_ + ": " + errnoText(errno);
        return false;
    }
    return allows(folder_, folderStatus, W_OK, why);
}

}  // namespace sqlite
