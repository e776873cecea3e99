#pragma once

#include <sys/types.h>

#include <string>

namespace sqlite {

// What a connection is for.
enum class Use { Reading, Writing };

// The file a connection was opened on, to notice one put in its place.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

std::string errnoText(int number);

// The board's file, and its folder, where SQLite makes its -wal and -shm
// files whenever the file is opened anew.
class BoardFile {
  public:
    explicit BoardFile(std::string path);

    // Where the file (and for a write, its folder) may not be used now, says
    // why, so that a board made read-only answers Unavailable at once rather
    // than on the next restart. Else gives the file's identity now.
    bool mayUse(Use use, FileIdentity& identity, std::string& why) const;

    [[nodiscard]] const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string folder_;
};

}  // namespace sqlite
