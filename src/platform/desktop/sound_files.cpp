/*
 * Finds the installed data folder from the running program's own path, then picks between it and
 * the working directory for one file name.
 */
#include "platform/desktop/sound_files.h"

#include <system_error>

namespace fs = std::filesystem;

SoundFolders soundFolders() {
    SoundFolders folders{".", {}};
    std::error_code error;
    // Where this link cannot be read, installed stays empty and soundFile() answers with the
    // working directory's path.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // The install rules put the data folder at this path from the program's.
    if (!error) folders.installed = (program.parent_path() / ZELMUR_DATA_FROM_PROGRAM).lexically_normal();
    return folders;
}

std::string soundFile(const SoundFolders& folders, const std::string& name) {
    const fs::path inWorking = folders.working / name;
    std::error_code error;
    // With an error code, exists() answers false on a failure instead of throwing.
    if (fs::exists(inWorking, error) || folders.installed.empty()) return inWorking.string();
    const fs::path inInstalled = folders.installed / name;
    if (fs::exists(inInstalled, error)) return inInstalled.string();
    return inWorking.string();
}
