#include "platform/scores/framed_sockets.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <array>
#include <atomic>

namespace {

// Sockets past this number are not watched: the server holds far fewer
// connections than this.
constexpr int kSockets = 1 << 16;

std::array<std::atomic<RequestFraming*>, kSockets>& watched() {
    static std::array<std::atomic<RequestFraming*>, kSockets> table{};
    return table;
}

}  // namespace

void watchFraming(int socket, RequestFraming* framing) {
    if (socket >= 0 && socket < kSockets) watched()[socket].store(framing, std::memory_order_release);
}

void unwatchFraming(int socket) {
    if (socket >= 0 && socket < kSockets) watched()[socket].store(nullptr, std::memory_order_release);
}

// The library's calls reach this first (an executable's symbols come before
// its libraries'), and this the C library's.
extern "C" ssize_t recv(int socket, void* buffer, size_t length, int flags) {
    using Recv = ssize_t (*)(int, void*, size_t, int);
    static const Recv real = reinterpret_cast<Recv>(dlsym(RTLD_NEXT, "recv"));
    const ssize_t got = real(socket, buffer, length, flags);
    if (got > 0 && socket >= 0 && socket < kSockets && (flags & MSG_PEEK) == 0) {
        if (RequestFraming* framing = watched()[socket].load(std::memory_order_acquire)) {
            framing->feed(static_cast<const char*>(buffer), static_cast<std::size_t>(got));
        }
    }
    return got;
}
