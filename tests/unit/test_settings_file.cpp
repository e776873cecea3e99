/*
 * Checks how the player's settings get to and from the disk, using real files. One test needs no
 * disk and pins the path chosen from two environment values. The others run on a fixture that
 * makes a fresh folder under /tmp before the test and removes it afterwards; they build their
 * paths from its root. Saves are checked by reading the bytes and folder names directly, loads by
 * the settings and the warning that come back together.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/desktop/settings_file.h"

namespace {

// A folder of the test's own, removed with what is in it.
class SettingsFolder : public ::testing::Test {
  protected:
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a string literal. If it fails, the assertion leaves root empty and the test body is
    // skipped.
    void SetUp() override {
        char name[] = "/tmp/zelmur-settings-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    // The error_code overload keeps a failed clean-up from throwing. TearDown runs after a failed
    // SetUp too, and removing an empty path does nothing.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // The temporary stream is flushed and closed at the end of the statement, so the whole text is
    // on disk before the next line runs. An existing file is replaced; missing folders are not
    // made.
    void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so compare the result with text that
    // is not empty.
    [[nodiscard]] std::string read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in a folder, hidden ones too.
    [[nodiscard]] std::vector<std::string> names(const std::string& folder) const {
        std::vector<std::string> found;
        DIR* dir = opendir(folder.c_str());
        // A folder that cannot be opened looks the same as an empty one, so a test should expect a
        // name or a count above zero.
        if (dir == nullptr) return found;
        while (const dirent* entry = readdir(dir)) {
            // Copied at once, because the next readdir may overwrite the entry.
            const std::string name = entry->d_name;
            if (name != "." && name != "..") found.push_back(name);
        }
        closedir(dir);
        return found;
    }

    std::string root;
};

TEST(SettingsPath, FollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* path;
    };
    // The first value wins when it is absolute, with or without a slash at its end. Unset and
    // empty count alike and fall through to the home folder plus .config. When the home folder is
    // no absolute path either, the result is empty.
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/zelmur/settings"},
        {"/cfg/", "/home/p", "/cfg/zelmur/settings"},
        {nullptr, "/home/p", "/home/p/.config/zelmur/settings"},
        {"", "/home/p", "/home/p/.config/zelmur/settings"},
        // A relative path is no place by the rules: it is passed over.
        {"cfg", "/home/p", "/home/p/.config/zelmur/settings"},
        {"/", "/home/p", "/zelmur/settings"},
        {nullptr, nullptr, ""},
        {"", "relative", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settingsPath(c.xdg, c.home), c.path)
            << (c.xdg ? c.xdg : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

TEST_F(SettingsFolder, SavedThroughATemporaryFileThatIsRenamed) {
    // Neither config nor zelmur exists yet, so the save has to make both folders.
    const std::string path = root + "/config/zelmur/settings";
    PlayerSettings settings;
    settings.keys[0] = "a";
    settings.musicVolume = 30;
    std::string error;
    ASSERT_TRUE(saveSettingsFile(path, settings, error)) << error;
    // Compared with the raw bytes, so a mistake shared by saving and loading cannot hide here.
    EXPECT_EQ(read(path), settingsText(settings));
    // Nothing but the file is left beside it, and the folders are the player's alone.
    EXPECT_EQ(names(root + "/config/zelmur"), std::vector<std::string>{"settings"});
    struct stat status {};
    ASSERT_EQ(stat((root + "/config/zelmur").c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const LoadedSettings loaded = loadSettingsFile(path);
    EXPECT_EQ(loaded.warning, "");
    EXPECT_EQ(loaded.settings, settings);

    // Saved again over it: the new text, still one file.
    settings.musicVolume = 0;
    // This time the folders and the file already exist, which must not make the save fail.
    ASSERT_TRUE(saveSettingsFile(path, settings, error)) << error;
    EXPECT_EQ(loadSettingsFile(path).settings, settings);
    EXPECT_EQ(names(root + "/config/zelmur").size(), 1u);
}

// The folder is missing as well as the file. The empty path is what settingsPath gives when it
// finds no place, and loading from it is just as quiet, while saving to it is an error.
TEST_F(SettingsFolder, NoFileIsTheDefaultsWithoutAWord) {
    const LoadedSettings loaded = loadSettingsFile(root + "/none/settings");
    EXPECT_EQ(loaded.warning, "");
    EXPECT_EQ(loaded.settings, PlayerSettings{});
    EXPECT_EQ(loadSettingsFile("").warning, "");
}

TEST_F(SettingsFolder, WhatDoesNotReadIsNamedInOneLine) {
    const std::string path = root + "/settings";
    struct Case {
        const char* what;
        std::string text;
        std::string why;
    };
    // The last text is 18 bytes of header and 1,048,576 of one comment with no line end. It must
    // be turned down for its size, before anything is said about a line.
    const Case cases[] = {
        {"a later version", "zelmur settings 2\n", "not a settings file of this game"},
        {"a bad volume", "zelmur settings 1\nmusic = 300\n",
         "line 2: the music volume is 0 to 100, not '300'"},
        // Read no further than a byte past the largest text.
        {"too large", "zelmur settings 1\n" + std::string(1 << 20, '#'),
         "larger than a settings file can be"},
    };
    for (const Case& c : cases) {
        write(path, c.text);
        const LoadedSettings loaded = loadSettingsFile(path);
        // The reader's reason is wrapped in a sentence with the path, so a change to either
        // wording shows up here.
        EXPECT_EQ(loaded.warning, "zelmur: the settings in " + path + " do not read (" + c.why +
                                      "); the defaults are used")
            << c.what;
        EXPECT_EQ(loaded.warning.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(loaded.settings, PlayerSettings{}) << c.what;
    }
    // A pipe is refused unread, at once.
    const std::string pipe = root + "/pipe";
    // Opening a pipe for reading normally blocks until somebody writes to it. Nobody does here, so
    // a loader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_NE(loadSettingsFile(pipe).warning.find("(not a file)"), std::string::npos);
    EXPECT_NE(loadSettingsFile(root).warning.find("(not a file)"), std::string::npos);
}

TEST_F(SettingsFolder, AFolderThatCannotBeMadeIsSaid) {
    // A plain file stands where a folder is needed. Unlike a folder without write permission, this
    // stops the root user too.
    write(root + "/plain", "");
    std::string error;
    EXPECT_FALSE(saveSettingsFile(root + "/plain/zelmur/settings", PlayerSettings{}, error));
    EXPECT_EQ(error, "cannot make " + root + "/plain/zelmur: Not a directory");
    // With no path there is nothing to make, so the message names the two variables a path could
    // have come from.
    EXPECT_FALSE(saveSettingsFile("", PlayerSettings{}, error));
    EXPECT_NE(error.find("neither XDG_CONFIG_HOME nor HOME"), std::string::npos);
}

}  // namespace
