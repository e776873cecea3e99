/*
 * Stands in front of the C library's accept() and accept4(), calls the real function and notes its
 * result for the calling thread. takeAcceptedSocket() must run on that same thread, before its
 * next accept replaces the note.
 */
#include "platform/scores/accepted_socket.h"

#include <dlfcn.h>
#include <sys/socket.h>

namespace {

// One per thread, so that threads accepting at the same time need no lock and cannot take each
// other's socket.
thread_local int lastAccepted = -1;

template <typename Function>
Function systemCall(const char* name) {
    // RTLD_NEXT searches past this program's own symbol; a plain lookup could find the wrapper and
    // call it forever.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

int takeAcceptedSocket() {
    const int socket = lastAccepted;
    lastAccepted = -1;
    return socket;
}

// The library's calls reach these first (an executable's symbols come before
// its libraries'), and these the C library's.
extern "C" int accept(int listening, sockaddr* __restrict address, socklen_t* __restrict length) {
    using Accept = int (*)(int, sockaddr*, socklen_t*);
    static const Accept real = systemCall<Accept>("accept");
    const int socket = real(listening, address, length);
    // A failed accept stores its -1 too, which reads as no socket.
    lastAccepted = socket;
    return socket;
}

extern "C" int accept4(int listening, sockaddr* __restrict address, socklen_t* __restrict length,
                       int flags) {
    using Accept4 = int (*)(int, sockaddr*, socklen_t*, int);
    static const Accept4 real = systemCall<Accept4>("accept4");
    const int socket = real(listening, address, length, flags);
    lastAccepted = socket;
    return socket;
}
