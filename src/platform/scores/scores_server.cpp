#include "platform/scores/scores_server.h"

#include <httplib.h>

#include <chrono>
#include <ctime>

#include "platform/scores/accepted_socket.h"
#include "platform/scores/connection_deadlines.h"
#include "platform/scores/score_desk.h"

namespace {

using Clock = std::chrono::steady_clock;

// When this thread began its request, for the log.
thread_local Clock::time_point requestBegan;

// A request whose body is not read: its status and why.
struct BodyRefusal {
    int status = 0;
    std::string why;
};

// The library reads a body before any handler sees it, and holds to its
// limit only a body whose length is given: one sent in chunks, or until the
// connection closes, or compressed, could be as large as its sender likes.
// Such bodies are refused unread; a browser gives every body its length.
BodyRefusal whyNotABodyToRead(const httplib::Request& request) {
    if (request.has_header("Content-Encoding") &&
        request.get_header_value("Content-Encoding") != "identity") {
        return {415, "a request's body cannot be compressed"};
    }
    const bool mayHaveBody = request.method != "GET" && request.method != "HEAD";
    if (request.has_header("Transfer-Encoding") ||
        (mayHaveBody && !request.has_header("Content-Length"))) {
        return {411, "a request's body must come with its length (Content-Length), in one piece"};
    }
    return {};
}

std::string httpDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[40];
    std::strftime(text, sizeof(text), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

// The HTTP library's threads, each connection served under a deadline.
class DeadlineQueue : public httplib::TaskQueue {
  public:
    DeadlineQueue(unsigned threads, ConnectionDeadlines& deadlines, RequestLog& log)
        : pool_(threads), deadlines_(deadlines), log_(log) {}

    // The library's versions differ in what this returns: whatever its pool's does.
    auto enqueue(std::function<void()> serve)
        -> decltype(std::declval<httplib::ThreadPool&>().enqueue(std::move(serve))) override {
        const int socket = takeAcceptedSocket();
        return pool_.enqueue([this, socket, serve = std::move(serve)] {
            const int handle = deadlines_.opened(socket);
            requestBegan = Clock::now();
            serve();
            if (deadlines_.closed(handle)) log_.note("a client too slow to send its request was cut off");
        });
    }
    void shutdown() override { pool_.shutdown(); }

  private:
    httplib::ThreadPool pool_;
    ConnectionDeadlines& deadlines_;
    RequestLog& log_;
};

}  // namespace

struct ScoresServer::Parts {
    Parts(const ScoresSettings& s, ScoreStore& store, RequestLog& l)
        : settings(s), log(l), desk(s, store), deadlines(std::chrono::duration<double>(s.requestSeconds)) {}

    std::string clientOf(const httplib::Request& request) const;
    void answer(httplib::Response& response, const ApiAnswer& answer) const;
    void routes();

    ScoresSettings settings;
    RequestLog& log;
    ScoreDesk desk;
    ConnectionDeadlines deadlines;
    httplib::Server http;
    int port = 0;
};

std::string ScoresServer::Parts::clientOf(const httplib::Request& request) const {
    if (!settings.trustProxy || !request.has_header("X-Forwarded-For")) return request.remote_addr;
    // The load balancer appends the address it saw: the last one is the
    // only one that a client cannot write itself.
    const std::string forwarded = request.get_header_value("X-Forwarded-For");
    const std::size_t comma = forwarded.rfind(',');
    std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    const std::size_t first = last.find_first_not_of(' ');
    const std::size_t end = last.find_last_not_of(' ');
    return first == std::string::npos ? request.remote_addr : last.substr(first, end - first + 1);
}

void ScoresServer::Parts::answer(httplib::Response& response, const ApiAnswer& answer) const {
    response.status = answer.status;
    if (answer.retryAfter > 0) response.set_header("Retry-After", std::to_string(answer.retryAfter));
    if (answer.stale) response.set_header("Warning", "110 - \"stale\"");
    response.set_header("Cache-Control", "no-store");
    // The page reads a seed's lifetime against the server's clock.
    response.set_header("Date", httpDate());
    response.set_content(answer.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         "application/json");
}

void ScoresServer::Parts::routes() {
    static const std::string kId = "([0-9a-f]{32})";
    http.Post("/api/games", [this](const httplib::Request& request, httplib::Response& response) {
        answer(response, desk.handOut(clientOf(request)));
    });
    http.Post("/api/games/" + kId + "/replay",
              [this](const httplib::Request& request, httplib::Response& response) {
                  // The request is in: the replay's play is bounded by its own limit.
                  deadlines.pause(request.remote_addr, request.remote_port);
                  answer(response, desk.submit(clientOf(request), request.matches[1], request.body));
              });
    http.Get("/api/board", [this](const httplib::Request& request, httplib::Response& response) {
        answer(response, desk.board(request.get_param_value("limit"), request.has_param("limit")));
    });
    http.Get("/api/games/" + kId + "/replay",
             [this](const httplib::Request& request, httplib::Response& response) {
                 answer(response, desk.rankedReplay(request.matches[1]));
             });
}

ScoresServer::ScoresServer(const ScoresSettings& settings, ScoreStore& store, RequestLog& log)
    : parts_(std::make_unique<Parts>(settings, store, log)) {
    Parts& p = *parts_;
    httplib::Server& http = p.http;
    const unsigned threads = settings.httpThreads;
    http.new_task_queue = [threads, &p] { return new DeadlineQueue(threads, p.deadlines, p.log); };
    // The library's default also sets SO_REUSEPORT, with which a second
    // server on a port already served would share its connections unnoticed
    // rather than fail to start.
    http.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // An answer's head and body go out in separate writes: without this, a
    // kept-alive connection waits on the client's delayed acknowledgement
    // before each body (40 ms an answer, measured).
    http.set_tcp_nodelay(true);
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    http.set_keep_alive_timeout(5);
    http.set_payload_max_length(largestSubmission());
    http.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    http.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    http.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    http.set_file_extension_and_mimetype_mapping("ogg", "audio/ogg");
    http.set_file_extension_and_mimetype_mapping("js", "text/javascript");
    http.set_pre_routing_handler([&p](const httplib::Request& request, httplib::Response& response) {
        requestBegan = Clock::now();
        const BodyRefusal refusal = whyNotABodyToRead(request);
        if (refusal.status == 0) return httplib::Server::HandlerResponse::Unhandled;
        p.answer(response, ApiAnswer{refusal.status, nlohmann::json{{"error", refusal.why}}});
        // Its body is left unread: the connection cannot carry another request.
        response.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    // Every answer restarts its connection's deadline: for the answer's way
    // out, and the next request's way in.
    http.set_post_routing_handler([&p](const httplib::Request& request, httplib::Response&) {
        p.deadlines.restart(request.remote_addr, request.remote_port);
    });
    // Refusals of the API that the library makes itself (no such route, a
    // body over the limit) answer JSON as the API's own do.
    http.set_error_handler([&p](const httplib::Request& request, httplib::Response& response) {
        if (request.path.rfind("/api/", 0) != 0 || !response.body.empty()) return;
        const int status = response.status;
        const std::string why = status == 413 ? "the request is larger than any replay can be"
                                : status == 404 ? "there is no such thing here"
                                                : "the request cannot be answered";
        p.answer(response, ApiAnswer{status, nlohmann::json{{"error", why}}});
    });
    http.set_logger([&p](const httplib::Request& request, const httplib::Response& response) {
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - requestBegan).count();
        p.log.request(p.clientOf(request), request.method, request.path, response.status, ms);
    });
    p.routes();
}

ScoresServer::~ScoresServer() = default;

bool ScoresServer::bind(std::string& error) {
    Parts& p = *parts_;
    if (!p.settings.www.empty() && !p.http.set_mount_point("/", p.settings.www)) {
        error = "the page's folder " + p.settings.www + " cannot be read";
        return false;
    }
    if (p.settings.port == 0) {
        p.port = p.http.bind_to_any_port(p.settings.host);
    } else if (p.http.bind_to_port(p.settings.host, p.settings.port)) {
        p.port = p.settings.port;
    }
    if (p.port <= 0) {
        error = "cannot listen on " + p.settings.host + " port " + std::to_string(p.settings.port) +
                " (taken, or not an address of this machine)";
        return false;
    }
    return true;
}

int ScoresServer::port() const { return parts_->port; }

void ScoresServer::serve() { parts_->http.listen_after_bind(); }

void ScoresServer::stop() { parts_->http.stop(); }
