#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/checker/replay_file.h"

namespace {

// A scratch folder of its own, removed at the end.
class ReplayFile : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zelmur-replay-file.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string fifo() const {
        const std::string at = path("fifo");
        EXPECT_EQ(mkfifo(at.c_str(), 0600), 0);
        return at;
    }

    std::string folder_;
};

TEST_F(ReplayFile, StopsOneByteAfterTheMostWhateverTheFileIs) {
    const std::string big = path("big");
    std::ofstream(big, std::ios::binary) << std::string(5000, 'x');
    for (const std::string& file : {big, std::string("/dev/zero")}) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(readReplayFile(file, 1001, bytes, error)) << file << ": " << error;
        EXPECT_EQ(bytes.size(), 1001u) << file;
    }
}

TEST_F(ReplayFile, ReadsASmallFileWhole) {
    const std::string small = path("small");
    std::ofstream(small, std::ios::binary) << std::string("ZLMR\0\1", 6);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(readReplayFile(small, 1001, bytes, error)) << error;
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'Z', 'L', 'M', 'R', 0, 1}));
}

TEST_F(ReplayFile, SaysWhyAFileCannotBeRead) {
    const std::string unreadable = path("unreadable");
    std::ofstream(unreadable) << "x";
    chmod(unreadable.c_str(), 0);
    struct Case {
        std::string file;
        std::string why;
    } const cases[] = {
        {path("none"), "cannot be opened (No such file or directory)"},
        {folder_, "is a folder, not a replay"},
        // Root reads a file whatever its mode says.
        {unreadable, geteuid() == 0 ? "" : "cannot be opened (Permission denied)"},
    };
    for (const Case& c : cases) {
        if (c.why.empty()) continue;
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(readReplayFile(c.file, 1001, bytes, error)) << c.file;
        EXPECT_EQ(error, c.why) << c.file;
    }
}

// A FIFO that no program writes is empty at once: opening it does not wait
// for a writer that may never come.
TEST_F(ReplayFile, AFifoWithoutAWriterHoldsNothing) {
    const std::string at = fifo();
    std::vector<std::uint8_t> bytes{1, 2, 3};
    std::string error;
    EXPECT_TRUE(readReplayFile(at, 1001, bytes, error)) << error;
    EXPECT_TRUE(bytes.empty());
}

// The writer holds the FIFO open while the reader waits for more, and lets
// it go once the reader has taken everything: the reader ends then, with it all.
TEST_F(ReplayFile, AFifoIsReadUntilItsWriterCloses) {
    const std::string at = fifo();
    const int writer = open(at.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const std::string sent = "ZLMR and the rest of a replay";
    ASSERT_EQ(write(writer, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    auto reading = std::async(std::launch::async, [&] {
        std::vector<std::uint8_t> bytes;
        std::string error;
        const bool read = readReplayFile(at, 1001, bytes, error);
        return read ? std::string(bytes.begin(), bytes.end()) : "failed: " + error;
    });
    int waiting = 1;
    while (waiting > 0) {
        ASSERT_EQ(ioctl(writer, FIONREAD, &waiting), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(writer);
    EXPECT_EQ(reading.get(), sent);
}

// A writer that holds a pipe open and sends nothing is given up on.
TEST_F(ReplayFile, APipeThatGivesNothingIsGivenUpOnInTime) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::vector<std::uint8_t> bytes;
    std::string error;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(readReplayFile("/proc/self/fd/" + std::to_string(ends[0]), 1001, bytes, error,
                                100));
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(100));
    EXPECT_EQ(error, "nothing more came to read in time");
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
