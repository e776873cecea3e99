/*
 * Checks which path soundFile picks for a sound when it may lie in a working folder, an installed
 * folder, both or neither. For each table row the fixture builds both folders in a fresh scratch
 * directory, puts the files in place and removes the directory afterwards. The working folder wins
 * if it has the file, the installed one comes next, and the working path is the answer when
 * neither has it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/sound_files.h"

namespace fs = std::filesystem;

namespace {

struct LookupCase {
    const char* name;
    bool inWorking;
    bool inInstalled;
    bool installedKnown;
    const char* expectedFolder;  // "working" or "installed"
};

// A working folder and an installed folder in a scratch directory.
class SoundLookup : public ::testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zelmur-sounds-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // finished name is read back from the same string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        fs::create_directory(scratch_ / "working");
        fs::create_directory(scratch_ / "installed");
    }
    void TearDown() override { fs::remove_all(scratch_); }

    void put(const char* folder, const std::string& name) {
        std::ofstream(scratch_ / folder / name) << "not really a sound";
    }
    fs::path folder(const char* name) const { return scratch_ / name; }

private:
    fs::path scratch_;
};


TEST_P(SoundLookup, TakesTheFirstFolderThatHasTheFile) {
    const LookupCase& c = GetParam();
    if (c.inWorking) put("working", "music.ogg");
    if (c.inInstalled) put("installed", "music.ogg");
    // Another sound in the other folder must not sway the choice.
    put(c.inWorking ? "installed" : "working", "shot.ogg");
    // An empty path stands for an installed folder that is not known.
    const SoundFolders folders{folder("working"), c.installedKnown ? folder("installed") : fs::path{}};

    EXPECT_EQ(soundFile(folders, "music.ogg"), (folder(c.expectedFolder) / "music.ogg").string());
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SoundLookup,
    ::testing::Values(
        LookupCase{"OnlyInTheWorkingDirectory", true, false, true, "working"},
        LookupCase{"OnlyInstalled", false, true, true, "installed"},
        LookupCase{"InBothTheWorkingDirectoryWins", true, true, true, "working"},
        // Nowhere: the working directory's path, so the library names it missing there.
        LookupCase{"Nowhere", false, false, true, "working"},
        LookupCase{"NowhereAndNoInstalledFolder", false, false, false, "working"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(SoundLookup, TheWorkingDirectoryPathIsTheOneTheGameAlwaysUsed) {
    // The answer is the same whether or not shot.ogg exists here: without an installed folder,
    // found and not found both lead to the working path.
    EXPECT_EQ(soundFile(SoundFolders{".", {}}, "shot.ogg"), "./shot.ogg");
}

}  // namespace
