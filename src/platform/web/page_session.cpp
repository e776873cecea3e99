/*
 * Makes a session with an empty `beforeFrame` hook, owned by the caller.
 */
#include "platform/web/web_session.h"

std::unique_ptr<WebSession> newPageSession() { return std::make_unique<WebSession>(); }
