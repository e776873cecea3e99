#pragma once

#include <filesystem>
#include <string>

// Where the game looks for its sound files. The working directory comes
// first, so a folder that holds its own sounds plays them; the installed
// data folder comes next, so the installed game has its sounds wherever it
// is started from.
struct SoundFolders {
    std::filesystem::path working;
    std::filesystem::path installed;  // empty when the program cannot find itself
};

// "." and the data folder installed beside the running program, found from
// where the program itself is, so a moved install still finds its sounds.
SoundFolders soundFolders();

// The path to load `name` from: the first folder that has it, or the working
// directory's path when neither has it, so the media library reports the
// file missing there, as it always has.
std::string soundFile(const SoundFolders& folders, const std::string& name);
