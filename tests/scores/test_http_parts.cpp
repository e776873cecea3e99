// The scores server's HTTP pieces that need no HTTP: the Range header, the
// client behind a proxy, the page folder's paths, a body's JSON shape, a
// connection's framing, the bodies' budget, the desk's worker threads and the
// connections' deadlines.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/scores/body_budget.h"
#include "platform/scores/byte_range.h"
#include "platform/scores/connection_deadlines.h"
#include "platform/scores/desk_workers.h"
#include "platform/scores/forwarded_address.h"
#include "platform/scores/json_shape.h"
#include "platform/scores/request_framing.h"
#include "platform/scores/web_folder.h"

namespace {

using Kind = ByteRange::Kind;

TEST(ByteRange, OneRangeAtMost) {
    const struct {
        const char* header;
        Kind kind;
        std::uint64_t first, last;
    } cases[] = {
        {nullptr, Kind::Whole, 0, 0},
        {"bytes=0-99", Kind::Part, 0, 99},
        {"bytes=10-", Kind::Part, 10, 999},
        {"bytes=-100", Kind::Part, 900, 999},
        {"bytes=-5000", Kind::Part, 0, 999},           // more than the file: all of it
        {"bytes=990-5000", Kind::Part, 990, 999},      // the end cut to the file's
        {"Bytes=1-1", Kind::Part, 1, 1},
        {"bytes= 5-6 ", Kind::Part, 5, 6},
        {"bytes=1000-", Kind::Unsatisfiable, 0, 0},    // past the end
        {"bytes=-0", Kind::Unsatisfiable, 0, 0},
        {"bytes=0-1,2-3", Kind::Whole, 0, 0},          // several: none heeded
        {"bytes=-,-,-,-", Kind::Whole, 0, 0},
        {"bytes=5-4", Kind::Whole, 0, 0},
        {"bytes=-", Kind::Whole, 0, 0},
        {"bytes=a-b", Kind::Whole, 0, 0},
        {"bytes=+1-2", Kind::Whole, 0, 0},
        {"bytes=0x10-", Kind::Whole, 0, 0},
        {"bytes=99999999999999999999-", Kind::Whole, 0, 0},
        {"items=0-1", Kind::Whole, 0, 0},
        {"bytes0-1", Kind::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        const ByteRange range = readByteRange(c.header, 1000);
        const std::string what = c.header ? c.header : "(none)";
        EXPECT_EQ(range.kind, c.kind) << what;
        if (c.kind == Kind::Part) {
            EXPECT_EQ(range.first, c.first) << what;
            EXPECT_EQ(range.last, c.last) << what;
        }
    }
    EXPECT_EQ(readByteRange("bytes=0-", 0).kind, Kind::Unsatisfiable) << "an empty file has no byte";
    EXPECT_EQ(readByteRange("bytes=-1", 0).kind, Kind::Unsatisfiable);
}

TEST(ForwardedAddress, TheLastAddressOfTheLastLine) {
    using Lines = std::vector<std::string>;
    const struct {
        Lines lines;
        std::optional<std::string> client;
        const char* why;
    } cases[] = {
        {{"10.1.1.1"}, "10.1.1.1", "one address"},
        {{"10.9.9.9, 10.1.1.1"}, "10.1.1.1", "the proxy's is the last"},
        {{"10.9.9.9", "10.1.1.1"}, "10.1.1.1", "a line of the proxy's own after the client's"},
        {{"10.1.1.1", "10.9.9.9,  "}, std::nullopt, "an empty last element"},
        {{" 10.1.1.1\t"}, "10.1.1.1", "spaces around it"},
        {{"::1"}, "::1", "IPv6"},
        {{"0:0:0:0:0:0:0:1"}, "::1", "IPv6 spelled long: one spelling"},
        {{"2001:DB8::1"}, "2001:db8::1", "IPv6 in capitals"},
        {{"10.1.1.1 evil"}, std::nullopt, "a space inside, which would add a field to the log"},
        {{"unknown"}, std::nullopt, "a word"},
        {{"10.1.1.1:8080"}, std::nullopt, "with a port"},
        {{"[::1]"}, std::nullopt, "in brackets"},
        {{"010.1.1.1"}, std::nullopt, "a leading zero"},
        {{""}, std::nullopt, "empty"},
        {{}, std::nullopt, "no line"},
    };
    for (const auto& c : cases) EXPECT_EQ(lastForwardedAddress(c.lines), c.client) << c.why;
}

TEST(WebFilePath, OnlyPlainPathsInsideTheFolder) {
    const struct {
        const char* path;
        std::optional<std::string> file;
    } cases[] = {
        {"/", "index.html"},
        {"/main.js", "main.js"},
        {"/icons/", "icons/index.html"},
        {"/icons/icon-192.png", "icons/icon-192.png"},
        {"/a%20b.txt", "a b.txt"},
        {"/index.html%00.png", std::nullopt},
        {"/%2e%2e/etc/passwd", std::nullopt},
        {"/../etc/passwd", std::nullopt},
        {"/icons/../../x", std::nullopt},
        {"/.git/config", std::nullopt},
        {"/.htaccess", std::nullopt},
        {"/icons/.hidden", std::nullopt},
        {"//etc/passwd", std::nullopt},
        {"/a%2", std::nullopt},
        {"/a%zz", std::nullopt},
        {"/a%5cb", std::nullopt},
        {"main.js", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(webFilePath(c.path), c.file) << c.path;
}

TEST(WebMediaType, ThePagesFilesTypes) {
    EXPECT_STREQ(webMediaType("main.js"), "text/javascript");
    EXPECT_STREQ(webMediaType("zelmur.wasm"), "application/wasm");
    EXPECT_STREQ(webMediaType("manifest.webmanifest"), "application/manifest+json");
    EXPECT_STREQ(webMediaType("music.ogg"), "audio/ogg");
    EXPECT_STREQ(webMediaType("index.html"), "text/html");
    EXPECT_STREQ(webMediaType("zelmur.svg"), "image/svg+xml");
    EXPECT_STREQ(webMediaType("index.html.png"), "image/png");
    EXPECT_STREQ(webMediaType("README"), "application/octet-stream");
}

// A folder with a file, a dotfile, a folder, and links into and out of it.
class WebFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zelmur-web-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        write(root_ + "/index.html", "<p>page</p>");
        write(root_ + "/.secret", "key");
        write(outside_ = root_ + "-outside.txt", "not the page's");
        ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0755), 0);
        ASSERT_EQ(symlink("../index.html", (root_ + "/sub/inside.html").c_str()), 0);
        ASSERT_EQ(symlink(outside_.c_str(), (root_ + "/out.html").c_str()), 0);
        ASSERT_EQ(symlink("/etc", (root_ + "/etc").c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(std::system(("rm -rf '" + root_ + "' '" + outside_ + "'").c_str()), 0);
    }
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    bool serves(const WebFolder& folder, const char* path) {
        const auto file = folder.open(path);
        if (file) ::close(file->descriptor);
        return file.has_value();
    }

    std::string root_;
    std::string outside_;
};

TEST_F(WebFolderTest, ServesRegularFilesWhoseRealPathIsInside) {
    const WebFolder folder(root_);
    ASSERT_TRUE(folder.usable());
    const auto page = folder.open("/");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->size, 11u);
    EXPECT_STREQ(page->type, "text/html");
    ::close(page->descriptor);
    EXPECT_TRUE(serves(folder, "/sub/inside.html")) << "a link that stays inside";
    EXPECT_FALSE(serves(folder, "/out.html")) << "a link to a file outside";
    EXPECT_FALSE(serves(folder, "/etc/passwd")) << "a link to a folder outside";
    EXPECT_FALSE(serves(folder, "/.secret"));
    EXPECT_FALSE(serves(folder, "/sub")) << "a folder is no file";
    EXPECT_FALSE(serves(folder, "/missing.js"));
    EXPECT_FALSE(WebFolder(root_ + "/none").usable());
}

TEST(JsonShape, BoundsDepthAndValuesWithoutParsing) {
    const std::string deep(900000 / 5, '{');
    const struct {
        std::string body;
        bool within;
        const char* why;
    } cases[] = {
        {R"({"name":"ann","replay":"AAAA"})", true, "a submission"},
        {R"({"name":"{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{","replay":"[[["})", true, "brackets in strings"},
        {R"({"a":"\"{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{"})", true, "an escaped quote"},
        {std::string(32, '[') + std::string(32, ']'), true, "32 deep"},
        {std::string(33, '['), false, "33 deep"},
        {deep, false, "nested objects"},
        {"[" + std::string(255 * 2, ',').replace(0, 510, std::string(255, '1') + std::string(255, ',')) + "]", true,
         "256 values"},
        {"[" + std::string(256, ',') + "]", false, "257 values"},
        {"not json at all", true, "left to the parser"},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonWithin(c.body, 32, 256), c.within) << c.why;
}

TEST(BodyBudget, InAllAndPerAddress) {
    BodyBudget budget(100, 60);
    EXPECT_TRUE(budget.take("a", 60));
    EXPECT_FALSE(budget.take("a", 1)) << "a's share is held";
    EXPECT_TRUE(budget.take("b", 40));
    EXPECT_FALSE(budget.take("c", 1)) << "all of it is held";
    budget.giveBack("a", 60);
    EXPECT_TRUE(budget.take("c", 60));
    EXPECT_FALSE(budget.take("d", 61)) << "more than a share";
    budget.giveBack("b", 40);
    budget.giveBack("c", 60);
    EXPECT_TRUE(budget.take("d", 60)) << "everything given back";
}

TEST(DeskWorkers, RunsCallsAndRefusesPastItsQueue) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    {
        DeskWorkers workers(1, 2);
        ASSERT_TRUE(workers.post([&] { released.wait(); ++ran; }));
        // The one thread is held: two calls wait, a third is refused.
        int taken = 0;
        for (int i = 0; i < 3; ++i) taken += workers.post([&] { ++ran; }) ? 1 : 0;
        // The first call may not have left the queue yet: 1 or 2 more taken.
        EXPECT_GE(taken, 1);
        EXPECT_LE(taken, 2);
        EXPECT_FALSE(workers.post([&] { ++ran; })) << "the queue is full";
        release.set_value();
        // Leaving the scope runs every call taken before the threads end.
        (void)taken;
    }
    EXPECT_GE(ran.load(), 2);
}

}  // namespace

namespace {

// Each case: the bytes of a connection, and the first request that breaks
// the framing (its index and status), or none.
TEST(RequestFraming, OneWayToReadEachRequest) {
    const std::string ok = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string post = "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\n";
    const struct {
        std::string bytes;
        bool broken;
        std::uint64_t request;
        int status;
        const char* why;
    } cases[] = {
        {ok + ok + ok, false, 0, 0, "three requests pipelined"},
        {"\r\n" + ok, false, 0, 0, "an empty line before a request"},
        {post + "\r\n\r\n\n" + ok, false, 0, 0, "a body's bytes are not head lines"},
        {post + "hello" + "GET / HTTP/1.1\nHost: x\n\n", true, 1, 400, "a bare LF in the second request"},
        {"GET / HTTP/1.1\nHost: x\r\n\r\n", true, 0, 400, "a bare LF ending the request line"},
        {"GET / HTTP/1.1\r\nHost: x\rX: y\r\n\r\n", true, 0, 400, "a bare CR"},
        {"GET / HTTP/1.1\r\nX: y\r\n z\r\n\r\n", true, 0, 400, "a folded line"},
        {"GET / HTTP/1.1\r\nX: y\r\n\tz\r\n\r\n", true, 0, 400, "a line folded with a tab"},
        {"POST / HTTP/1.1\r\nTransfer-Encoding : chunked\r\n\r\n", true, 0, 400, "a space before the colon"},
        {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", true, 0, 400, "a line without a colon"},
        {"GET / HTTP/1.1\r\n: x\r\n\r\n", true, 0, 400, "a line without a name"},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\nhello", true, 0, 400, "two lengths"},
        {"POST / HTTP/1.1\r\nContent-Length: 0x2f\r\n\r\n", true, 0, 400, "a length in hexadecimal"},
        {"POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n", true, 0, 400, "a length with a sign"},
        {"POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\n", true, 0, 400, "a list of lengths"},
        {"POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", true, 0, 400, "an empty length"},
        {"POST / HTTP/1.1\r\nContent-Length: 1234567890123456789\r\n\r\n", true, 0, 400, "a length of 19 digits"},
        {"POST / HTTP/1.1\r\nContent-Length:  5 \r\n\r\nhello" + ok, false, 0, 0, "spaces around a length"},
        // Answered 411 and closed: what follows is no request.
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\nGET / HTTP/1.1\nX: y\n\n", false, 0, 0,
         "a chunked body's bytes are never read as requests"},
        {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", true, 0, 414, "a request line of 9 KB"},
        {"GET / HTTP/1.1\r\nX: " + std::string(17000, 'b') + "\r\n\r\n", true, 0, 431, "a head of 17 KB"},
        {[] {
             std::string many = "GET / HTTP/1.1\r\n";
             for (int i = 0; i < 65; ++i) many += "X-" + std::to_string(i) + ": y\r\n";
             return many + "\r\n";
         }(),
         true, 0, 431, "65 header lines"},
    };
    for (const auto& c : cases) {
        // Whole, and a byte at a time: the same reading.
        for (const bool byByte : {false, true}) {
            RequestFraming framing;
            if (byByte) {
                for (const char b : c.bytes) framing.feed(&b, 1);
            } else {
                framing.feed(c.bytes.data(), c.bytes.size());
            }
            const RequestFraming::Fault& fault = framing.fault();
            EXPECT_EQ(fault.broken, c.broken) << c.why << (byByte ? " (a byte at a time)" : "");
            if (!c.broken || !fault.broken) continue;
            EXPECT_EQ(fault.request, c.request) << c.why;
            EXPECT_EQ(fault.status, c.status) << c.why;
        }
    }
}

}  // namespace

namespace {

TEST(DeskWorkers, FinishRunsWhatWasTakenAndTakesNoMore) {
    std::atomic<int> ran{0};
    DeskWorkers workers(2, 16);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(workers.post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++ran;
        }));
    }
    workers.finish();
    EXPECT_EQ(ran.load(), 6) << "every call taken has run when finish returns";
    EXPECT_EQ(workers.inHand(), 0u);
    EXPECT_FALSE(workers.post([&] { ++ran; })) << "none taken after";
}

}  // namespace

namespace {

// A connection's socket, and whether the deadlines' watcher has shut it
// down: its peer then reads the end of the stream.
struct SocketPair {
    int served = -1;
    int peer = -1;
    SocketPair() {
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        served = ends[0];
        peer = ends[1];
    }
    ~SocketPair() {
        ::close(served);
        ::close(peer);
    }
    // Waits up to `most` for the end of the stream.
    bool cutWithin(std::chrono::milliseconds most) const {
        pollfd wait{peer, POLLIN, 0};
        char byte = 0;
        return poll(&wait, 1, static_cast<int>(most.count())) == 1 && ::recv(peer, &byte, 1, MSG_DONTWAIT) == 0;
    }
};

TEST(ConnectionDeadlines, CutsWhatPassesItsDeadlineButNotWhileItIsServed) {
    using namespace std::chrono_literals;
    ConnectionDeadlines deadlines(300ms);
    SocketPair slow, served, answered;
    const int keys[3] = {};
    const auto began = std::chrono::steady_clock::now();
    deadlines.opened(&keys[0], slow.served);
    ConnectionDeadlines::Deadline* const inService = deadlines.opened(&keys[1], served.served);
    ConnectionDeadlines::Deadline* const next = deadlines.opened(&keys[2], answered.served);
    ConnectionDeadlines::pause(inService);  // its request is in: the server's time
    ConnectionDeadlines::pause(next);
    deadlines.restart(next);  // answered: the next request's time begins
    EXPECT_TRUE(slow.cutWithin(10s));
    EXPECT_GE(std::chrono::steady_clock::now() - began, 300ms) << "not before its deadline";
    EXPECT_TRUE(answered.cutWithin(10s)) << "the next request's time runs";
    EXPECT_FALSE(served.cutWithin(500ms)) << "a request being served is never cut";
    EXPECT_TRUE(deadlines.closed(&keys[0])) << "said to be cut";
    EXPECT_FALSE(deadlines.closed(&keys[1]));
    EXPECT_FALSE(deadlines.closed(&keys[1])) << "closed once";
}

}  // namespace
