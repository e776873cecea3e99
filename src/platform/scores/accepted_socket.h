#pragma once

// The socket that this thread accepted last, or -1; taken once.
//
// The HTTP library accepts each connection on its listening thread and hands
// it at once to its task queue, as a task that names no socket. The program
// wraps the system's accept calls to note the socket, so that the task queue
// can put a deadline on the connection it runs (see ConnectionDeadlines).
[[nodiscard]] int takeAcceptedSocket();
