#pragma once

#include <memory>
#include <string>

#include "platform/scores/request_log.h"
#include "platform/scores/score_store.h"
#include "platform/scores/scores_settings.h"

// The page's folder and the API on one origin, over HTTP.
class ScoresServer {
  public:
    ScoresServer(const ScoresSettings& settings, ScoreStore& store, RequestLog& log);
    ~ScoresServer();
    ScoresServer(const ScoresServer&) = delete;
    ScoresServer& operator=(const ScoresServer&) = delete;

    // Binds the address and port; the port taken, where asked for any.
    // Returns false and says why where it cannot.
    [[nodiscard]] bool bind(std::string& error);
    [[nodiscard]] int port() const;
    // Serves until stop(), from any thread.
    void serve();
    void stop();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
