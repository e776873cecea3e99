#pragma once

#include "platform/scores/request_framing.h"

// The connections whose bytes are read for their framing as they arrive.
//
// The HTTP library reads each connection's bytes with the system's recv,
// and Debian 12's takes a bare LF or CR as a line's end and a folded line as
// a name of its own, where later versions refuse them. So the program
// wraps recv: the bytes of a socket watched here pass through its framing
// before the library reads them, and every version refuses the same
// requests. The system call knows no object, so the sockets watched are
// one table for the process; a socket is watched from its acceptance to
// just before its closing, by the thread that serves it.
void watchFraming(int socket, RequestFraming* framing);
void unwatchFraming(int socket);
