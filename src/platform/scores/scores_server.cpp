#include "platform/scores/scores_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/scores/board_answers.h"
#include "platform/scores/body_budget.h"
#include "platform/scores/byte_range.h"
#include "platform/scores/connection_deadlines.h"
#include "platform/scores/desk_workers.h"
#include "platform/scores/forwarded_address.h"
#include "platform/scores/framed_sockets.h"
#include "platform/scores/json_shape.h"
#include "platform/scores/score_desk.h"
#include "platform/scores/web_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// What one connection and one request may cost (docs/scores-api.md, Limits).
constexpr unsigned kConnections = 1024;
constexpr unsigned kConnectionsPerAddress = 128;
// The connection's memory holds its head (and the answer's head): a head
// that does not fit is refused by the library, 414 or 431.
constexpr std::size_t kConnectionMemory = 32 * 1024;
constexpr unsigned kIdleSeconds = 5;
constexpr std::size_t kBodiesInAll = 32u << 20;
constexpr std::size_t kBodiesPerAddress = 8u << 20;
constexpr int kDeepestJson = 32;
constexpr std::size_t kMostJsonValues = 256;
constexpr std::size_t kDeskCallsWaiting = 256;
// A board read's answer is sent again for this long: far less than the
// desk's own second, and a game ranked here ends it at once.
constexpr std::chrono::milliseconds kBoardAnswerFresh{100};
// A body refused for its length or kind is still read through, and thrown
// away, up to this length before its refusal is sent: a client answered
// while it still sends would meet a closed connection before it reads
// the answer. A longer one is refused at once.
constexpr std::uint64_t kLongestBodyReadThrough = 16u << 20;

// The peer of a connection, and its requests' framing, for the whole of it.
struct Peer {
    std::string address;
    int socket = -1;
    RequestFraming framing;
    std::uint64_t requests = 0;  // begun on it
    ConnectionDeadlines::Deadline* deadline = nullptr;
};

Peer* peerOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info == nullptr ? nullptr : static_cast<Peer*>(info->socket_context);
}

enum class Route { Seed, Submit, Board, Replay, OtherApi, Page };

// One request, from its request line to its answer's end.
struct Exchange {
    Clock::time_point began = Clock::now();
    bool started = false;  // its head was read and looked at
    bool working = false;  // handed to a desk worker, the connection suspended
    bool answered = false;
    bool dispatched = false;    // read whole, and routed
    bool severalRanges = false; // none of them is heeded
    Route route = Route::Page;
    std::string method;
    std::string path;
    std::string id;  // a game's, in its path
    std::string client;
    std::string body;
    std::size_t bodyHeld = 0;  // of the bodies' budget
    ApiAnswer answer;          // from a desk worker, or a refusal once the body is in
    bool refused = false;      // `answer` is a refusal, its body read through and thrown away
    int status = 0;            // as answered, for the log
};

bool isGameId(std::string_view text) {
    if (text.size() != 32) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The route of a path (as sent, not decoded), and a game's id in it.
Route routeOf(const std::string& method, const std::string& path, std::string& id) {
    constexpr std::string_view kGames = "/api/games/";
    constexpr std::string_view kReplay = "/replay";
    if (path.rfind("/api/", 0) != 0) return Route::Page;
    if (path == "/api/games") return method == "POST" ? Route::Seed : Route::OtherApi;
    if (path == "/api/board") return method == "GET" || method == "HEAD" ? Route::Board : Route::OtherApi;
    if (path.size() == kGames.size() + 32 + kReplay.size() && path.rfind(kGames, 0) == 0 &&
        path.compare(path.size() - kReplay.size(), kReplay.size(), kReplay) == 0) {
        id = path.substr(kGames.size(), 32);
        if (!isGameId(id)) return Route::OtherApi;
        if (method == "POST") return Route::Submit;
        if (method == "GET" || method == "HEAD") return Route::Replay;
    }
    return Route::OtherApi;
}

// The peer's address, read from its socket: the library's own copy of it
// differs in layout between its versions.
std::string peerAddress(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof(text));
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof(text));
    }
    return text;
}

// The cores this process may run on: the threads that serve connections.
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 4;
    return static_cast<unsigned>(std::max(1, std::min(CPU_COUNT(&set), 32)));
}

bool equalsIgnoringCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// What the head says of framing and forwarding, read once.
struct HeadFacts {
    std::size_t contentLengths = 0;
    const char* contentLength = nullptr;
    bool badName = false;  // a space or tab in a header's name
    bool transferEncoding = false;
    bool compressed = false;
    std::size_t ranges = 0;
    std::vector<std::string> forwarded;
};

MHD_Result readHeadLine(void* facts, MHD_ValueKind, const char* key, const char* value) {
    HeadFacts& f = *static_cast<HeadFacts*>(facts);
    if (std::strpbrk(key, " \t") != nullptr) f.badName = true;
    if (equalsIgnoringCase(key, "Content-Length")) {
        ++f.contentLengths;
        f.contentLength = value;
    } else if (equalsIgnoringCase(key, "Transfer-Encoding")) {
        f.transferEncoding = true;
    } else if (equalsIgnoringCase(key, "Content-Encoding")) {
        f.compressed = f.compressed || value == nullptr || !equalsIgnoringCase(value, "identity");
    } else if (equalsIgnoringCase(key, "Range")) {
        ++f.ranges;
    } else if (equalsIgnoringCase(key, "X-Forwarded-For")) {
        f.forwarded.emplace_back(value == nullptr ? "" : value);
    }
    return MHD_YES;
}

// A length of decimal digits alone, as the framing allows one spelling.
std::optional<std::uint64_t> contentLength(const char* text) {
    if (text == nullptr || *text == '\0' || std::strlen(text) > 18) return std::nullopt;
    std::uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(*c - '0');
    }
    return value;
}

struct LimitQuery {
    std::string value;
    bool given = false;
};

MHD_Result readQuery(void* found, MHD_ValueKind, const char* key, const char* value) {
    LimitQuery& q = *static_cast<LimitQuery*>(found);
    if (std::strcmp(key, "limit") != 0) return MHD_YES;
    q.given = true;
    q.value = value == nullptr ? "" : value;
    return MHD_NO;  // the first one
}

void addHeader(MHD_Response* response, const char* name, const std::string& value) {
    MHD_add_response_header(response, name, value.c_str());
}

}  // namespace

struct ScoresServer::Parts {
    Parts(const ScoresSettings& s, ScoreStore& store, RequestLog& l)
        : settings(s),
          log(l),
          desk(s, store),
          deadlines(std::chrono::duration<double>(s.requestSeconds)),
          web(s.www),
          bodies(kBodiesInAll, kBodiesPerAddress),
          // Replays wait in the desk's own bounded queue: a thread for each
          // place there and each player, so that a replay's wait is the
          // desk's, which answers 503 past it.
          replays(std::min(256u, replayThreadCount() + s.replayQueue + 2), kDeskCallsWaiting),
          calls(8, kDeskCallsWaiting),
          boardAnswers(kBoardAnswerFresh) {}

    unsigned replayThreadCount() const {
        return settings.replayThreads > 0 ? settings.replayThreads
                                          : std::max(1u, std::thread::hardware_concurrency());
    }

    // The library's calls.
    static void* requestLine(void* self, const char* uri, MHD_Connection* connection);
    static MHD_Result handle(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char* version, const char* upload,
                             std::size_t* uploadSize, void** context);
    static void completed(void* self, MHD_Connection* connection, void** context,
                          MHD_RequestTerminationCode why);
    static void connectionEvent(void* self, MHD_Connection* connection, void** socketContext,
                                MHD_ConnectionNotificationCode event);
    static std::size_t leaveEscaped(void*, MHD_Connection*, char* text) { return std::strlen(text); }

    MHD_Result begin(MHD_Connection* connection, Exchange& exchange, const char* url, const char* method);
    MHD_Result dispatch(MHD_Connection* connection, Exchange& exchange);
    MHD_Result refuse(MHD_Connection* connection, Exchange& exchange, int status, const std::string& why,
                      long retryAfter = 0);
    MHD_Result refuseAfterBody(MHD_Connection* connection, Exchange& exchange, std::uint64_t length, int status,
                               const std::string& why, long retryAfter = 0);
    MHD_Result answerApi(MHD_Connection* connection, Exchange& exchange, const ApiAnswer& answer,
                         bool close = false);
    MHD_Result answerBoard(MHD_Connection* connection, Exchange& exchange);
    MHD_Result answerPage(MHD_Connection* connection, Exchange& exchange);
    MHD_Result queue(MHD_Connection* connection, Exchange& exchange, int status, MHD_Response* response);
    // Runs `call` on `workers`, the connection suspended until its answer.
    MHD_Result handTo(DeskWorkers& workers, MHD_Connection* connection, Exchange& exchange,
                      std::function<ApiAnswer()> call);

    ScoresSettings settings;
    RequestLog& log;
    ScoreDesk desk;
    ConnectionDeadlines deadlines;
    WebFolder web;
    BodyBudget bodies;
    DeskWorkers replays;
    DeskWorkers calls;
    BoardAnswers boardAnswers;
    std::atomic<long> inHand{0};  // requests begun and not yet answered to the end

    int listening = -1;
    int family = AF_INET;
    int port = 0;
    std::mutex stopMutex;
    std::condition_variable stopAsked;
    bool stopping = false;
};

// The request's time begins with its line.
void* ScoresServer::Parts::requestLine(void*, const char*, MHD_Connection*) { return new Exchange; }

MHD_Result ScoresServer::Parts::handle(void* self, MHD_Connection* connection, const char* url,
                                       const char* method, const char*, const char* upload,
                                       std::size_t* uploadSize, void** context) {
    Parts& p = *static_cast<Parts*>(self);
    if (*context == nullptr) *context = new Exchange;
    Exchange& exchange = *static_cast<Exchange*>(*context);
    if (!exchange.started) {
        exchange.started = true;
        p.inHand.fetch_add(1);
        return p.begin(connection, exchange, url, method);
    }
    if (exchange.answered) {
        *uploadSize = 0;  // a refusal's body is never read on
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        if (exchange.route == Route::Submit && !exchange.refused) exchange.body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (exchange.working) {
        if (exchange.route == Route::Submit && exchange.answer.status == 201) p.boardAnswers.forget();
        return p.answerApi(connection, exchange, exchange.answer);
    }
    if (exchange.refused) return p.answerApi(connection, exchange, exchange.answer, true);
    return p.dispatch(connection, exchange);
}

MHD_Result ScoresServer::Parts::begin(MHD_Connection* connection, Exchange& exchange, const char* url,
                                      const char* method) {
    exchange.method = method;
    exchange.path = url;
    exchange.route = routeOf(exchange.method, exchange.path, exchange.id);
    Peer* const peer = peerOf(connection);
    exchange.client = peer != nullptr ? peer->address : "";
    // Framed one way only, or the connection's last request.
    if (peer != nullptr) {
        const std::uint64_t request = peer->requests++;
        const RequestFraming::Fault& fault = peer->framing.fault();
        if (fault.broken && fault.request <= request) return refuse(connection, exchange, fault.status, fault.why);
    }

    HeadFacts facts;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, readHeadLine, &facts);
    if (settings.trustProxy && !facts.forwarded.empty()) {
        const auto client = lastForwardedAddress(facts.forwarded);
        if (!client) return refuse(connection, exchange, 400, "X-Forwarded-For does not end in an address");
        exchange.client = *client;
    }
    // One way to read the framing, or none: a proxy in front must not read
    // a request where this server reads another.
    if (facts.badName || facts.contentLengths > 1) {
        return refuse(connection, exchange, 400, "the request's framing can be read more than one way");
    }
    const bool mayHaveBody = exchange.method != "GET" && exchange.method != "HEAD";
    if (facts.transferEncoding || (mayHaveBody && facts.contentLengths == 0)) {
        return refuse(connection, exchange, 411,
                      "a request's body must come with its length (Content-Length), in one piece");
    }
    const auto length = facts.contentLengths == 0 ? std::optional<std::uint64_t>(0)
                                                  : contentLength(facts.contentLength);
    if (!length) return refuse(connection, exchange, 400, "the request's length is not a number");
    if (facts.compressed) {
        return refuseAfterBody(connection, exchange, *length, 415, "a request's body cannot be compressed");
    }
    if (*length > largestSubmission()) {
        return refuseAfterBody(connection, exchange, *length, 413, "the request is larger than any replay can be");
    }
    if (exchange.route == Route::Submit) {
        if (!bodies.take(exchange.client, *length)) {
            return refuseAfterBody(connection, exchange, *length, 503,
                                   "the server holds as many submissions as it can; try again in a moment", 1);
        }
        exchange.bodyHeld = *length;
        exchange.body.reserve(*length);
    }
    exchange.severalRanges = facts.ranges > 1;
    return MHD_YES;
}

MHD_Result ScoresServer::Parts::dispatch(MHD_Connection* connection, Exchange& exchange) {
    // The request is in: what follows is the server's time, not the client's.
    if (Peer* const peer = peerOf(connection)) ConnectionDeadlines::pause(peer->deadline);
    exchange.dispatched = true;
    switch (exchange.route) {
        case Route::Board: return answerBoard(connection, exchange);
        case Route::Seed:
            return handTo(calls, connection, exchange,
                          [this, client = exchange.client] { return desk.handOut(client); });
        case Route::Replay:
            return handTo(calls, connection, exchange, [this, &exchange] { return desk.rankedReplay(exchange.id); });
        case Route::Submit:
            if (!jsonWithin(exchange.body, kDeepestJson, kMostJsonValues)) {
                return refuse(connection, exchange, 400, "the body is not a JSON object with the strings name and replay");
            }
            return handTo(replays, connection, exchange,
                          [this, &exchange] { return desk.submit(exchange.client, exchange.id, exchange.body); });
        case Route::OtherApi: return refuse(connection, exchange, 404, "there is no such thing here");
        case Route::Page: return answerPage(connection, exchange);
    }
    return MHD_NO;
}

MHD_Result ScoresServer::Parts::handTo(DeskWorkers& workers, MHD_Connection* connection, Exchange& exchange,
                                       std::function<ApiAnswer()> call) {
    exchange.working = true;
    MHD_suspend_connection(connection);
    const bool taken = workers.post([connection, &exchange, call = std::move(call)] {
        exchange.answer = call();
        MHD_resume_connection(connection);
    });
    if (!taken) {
        exchange.answer = ApiAnswer{503, nlohmann::json{{"error", "the server is busy; try again in a moment"}}, 1};
        MHD_resume_connection(connection);
    }
    return MHD_YES;
}

MHD_Result ScoresServer::Parts::refuse(MHD_Connection* connection, Exchange& exchange, int status,
                                       const std::string& why, long retryAfter) {
    // Refused before its body is read: the connection cannot carry another
    // request, and the library reads no more of it.
    return answerApi(connection, exchange, ApiAnswer{status, nlohmann::json{{"error", why}}, retryAfter},
                     !exchange.dispatched);
}

MHD_Result ScoresServer::Parts::refuseAfterBody(MHD_Connection* connection, Exchange& exchange,
                                                std::uint64_t length, int status, const std::string& why,
                                                long retryAfter) {
    if (length == 0 || length > kLongestBodyReadThrough) return refuse(connection, exchange, status, why, retryAfter);
    exchange.refused = true;
    exchange.answer = ApiAnswer{status, nlohmann::json{{"error", why}}, retryAfter};
    return MHD_YES;
}

namespace {

// An answer of the API as the library sends it.
MHD_Response* apiResponse(const ApiAnswer& answer, bool close) {
    const std::string body = answer.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return nullptr;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    // The page reads a seed's lifetime against the server's clock, from the
    // Date the library adds to every answer.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (answer.retryAfter > 0) addHeader(response, MHD_HTTP_HEADER_RETRY_AFTER, std::to_string(answer.retryAfter));
    if (answer.stale) MHD_add_response_header(response, MHD_HTTP_HEADER_WARNING, "110 - \"stale\"");
    if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    return response;
}

}  // namespace

MHD_Result ScoresServer::Parts::answerApi(MHD_Connection* connection, Exchange& exchange,
                                          const ApiAnswer& answer, bool close) {
    MHD_Response* response = apiResponse(answer, close);
    if (response == nullptr) return MHD_NO;
    return queue(connection, exchange, answer.status, response);
}

MHD_Result ScoresServer::Parts::answerBoard(MHD_Connection* connection, Exchange& exchange) {
    LimitQuery limit;
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, readQuery, &limit);
    // Only the limits the desk takes are kept, each under one spelling (no
    // leading zero): a hundred and one answers at most.
    std::string key;
    if (limit.given) {
        // Another spelling is the desk's to refuse.
        const bool spelled = !limit.value.empty() && limit.value.size() <= 3 &&
                             limit.value.find_first_not_of("0123456789") == std::string::npos;
        if (!spelled) return answerApi(connection, exchange, desk.board(limit.value, true));
        const std::size_t digits = limit.value.find_first_not_of('0');
        key = "=" + (digits == std::string::npos ? "0" : limit.value.substr(digits));
    }
    exchange.answer.status = 0;
    const int sent = boardAnswers.queue(connection, key, [&](int& status) {
        // From the desk's cache: no wait but a moment's.
        exchange.answer = desk.board(limit.value, limit.given);
        status = exchange.answer.status;
        return status == 200 ? apiResponse(exchange.answer, false) : nullptr;
    });
    if (sent == 0) {
        if (exchange.answer.status == 0 || exchange.answer.status == 200) return MHD_NO;
        return answerApi(connection, exchange, exchange.answer);
    }
    exchange.answered = true;
    exchange.status = sent;
    return MHD_YES;
}

MHD_Result ScoresServer::Parts::answerPage(MHD_Connection* connection, Exchange& exchange) {
    const bool reading = exchange.method == "GET" || exchange.method == "HEAD";
    const auto file = reading ? web.open(exchange.path) : std::nullopt;
    if (!file) {
        static constexpr char kMissing[] = "There is no such page here.\n";
        MHD_Response* response =
            MHD_create_response_from_buffer(sizeof(kMissing) - 1, const_cast<char*>(kMissing), MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        return queue(connection, exchange, 404, response);
    }
    const char* rangeHeader = exchange.severalRanges
                                  ? nullptr
                                  : MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_RANGE);
    const ByteRange range = readByteRange(rangeHeader, file->size);
    MHD_Response* response = nullptr;
    int status = 200;
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        ::close(file->descriptor);
        response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        addHeader(response, MHD_HTTP_HEADER_CONTENT_RANGE, "bytes */" + std::to_string(file->size));
        status = 416;
    } else if (range.kind == ByteRange::Kind::Part) {
        response = MHD_create_response_from_fd_at_offset64(range.last - range.first + 1, file->descriptor,
                                                           range.first);
        addHeader(response, MHD_HTTP_HEADER_CONTENT_RANGE,
                  "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
                      std::to_string(file->size));
        status = 206;
    } else {
        // Sent from the file as it is: never compressed, whatever the
        // client accepts.
        response = MHD_create_response_from_fd64(file->size, file->descriptor);
    }
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, file->type);
    MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    return queue(connection, exchange, status, response);
}

MHD_Result ScoresServer::Parts::queue(MHD_Connection* connection, Exchange& exchange, int status,
                                      MHD_Response* response) {
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    exchange.answered = true;
    exchange.status = status;
    return queued;
}

void ScoresServer::Parts::completed(void* self, MHD_Connection* connection, void** context,
                                    MHD_RequestTerminationCode) {
    Parts& p = *static_cast<Parts*>(self);
    auto* exchange = static_cast<Exchange*>(*context);
    *context = nullptr;
    if (exchange == nullptr) return;
    if (exchange->status != 0) {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - exchange->began).count();
        p.log.request(exchange->client, exchange->method, exchange->path, exchange->status, ms);
    }
    if (exchange->bodyHeld > 0) p.bodies.giveBack(exchange->client, exchange->bodyHeld);
    if (exchange->started) p.inHand.fetch_sub(1);
    // The answer is out: the next request on the connection has its own time.
    if (Peer* const peer = peerOf(connection)) p.deadlines.restart(peer->deadline);
    delete exchange;
}

void ScoresServer::Parts::connectionEvent(void* self, MHD_Connection* connection, void** socketContext,
                                          MHD_ConnectionNotificationCode event) {
    Parts& p = *static_cast<Parts*>(self);
    if (event == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* socket = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        auto* peer = new Peer;
        *socketContext = peer;
        if (socket != nullptr) {
            peer->socket = socket->connect_fd;
            peer->address = peerAddress(peer->socket);
            watchFraming(peer->socket, &peer->framing);
            peer->deadline = p.deadlines.opened(connection, peer->socket);
        }
        return;
    }
    auto* peer = static_cast<Peer*>(*socketContext);
    if (peer != nullptr) unwatchFraming(peer->socket);
    delete peer;
    *socketContext = nullptr;
    if (p.deadlines.closed(connection)) p.log.note("a client too slow to send its request was cut off");
}

ScoresServer::ScoresServer(const ScoresSettings& settings, ScoreStore& store, RequestLog& log)
    : parts_(std::make_unique<Parts>(settings, store, log)) {}

ScoresServer::~ScoresServer() {
    if (parts_->listening >= 0) ::close(parts_->listening);
}

bool ScoresServer::bind(std::string& error) {
    Parts& p = *parts_;
    if (!p.settings.www.empty() && !p.web.usable()) {
        error = "the page's folder " + p.settings.www + " cannot be read";
        return false;
    }
    const std::string where = "cannot listen on " + p.settings.host + " port " + std::to_string(p.settings.port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(p.settings.host.c_str(), std::to_string(p.settings.port).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        error = where + " (not an address of this machine)";
        return false;
    }
    const int socket = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR alone: with SO_REUSEPORT a second server on a port
    // already served would share its connections unnoticed rather than fail.
    const int yes = 1;
    const bool bound = socket >= 0 && setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) == 0 &&
                       ::bind(socket, found->ai_addr, found->ai_addrlen) == 0 && ::listen(socket, 1024) == 0;
    p.family = found->ai_family;
    freeaddrinfo(found);
    if (!bound) {
        if (socket >= 0) ::close(socket);
        error = where + " (taken, or not an address of this machine)";
        return false;
    }
    sockaddr_storage local{};
    socklen_t length = sizeof(local);
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
    p.port = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    p.listening = socket;
    return true;
}

int ScoresServer::port() const { return parts_->port; }

void ScoresServer::serve() {
    Parts& p = *parts_;
    {
        const std::lock_guard<std::mutex> lock(p.stopMutex);
        if (p.stopping || p.listening < 0) return;
    }
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (p.family == AF_INET6) flags |= MHD_USE_IPv6;
    // Behind a proxy every connection is the proxy's: its own limit per
    // client holds there.
    const unsigned perAddress = p.settings.trustProxy ? 0 : kConnectionsPerAddress;
    MHD_Daemon* daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Parts::handle, &p,
        MHD_OPTION_LISTEN_SOCKET, p.listening,
        MHD_OPTION_THREAD_POOL_SIZE, usableCores(),
        MHD_OPTION_CONNECTION_LIMIT, kConnections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, perAddress,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
        MHD_OPTION_URI_LOG_CALLBACK, &Parts::requestLine, &p,
        MHD_OPTION_NOTIFY_COMPLETED, &Parts::completed, &p,
        MHD_OPTION_NOTIFY_CONNECTION, &Parts::connectionEvent, &p,
        MHD_OPTION_UNESCAPE_CALLBACK, &Parts::leaveEscaped, &p,
#if MHD_VERSION >= 0x00097701
        // 1.0's strict reading: a bare LF or CR, or a folded line, is refused.
        MHD_OPTION_CLIENT_DISCIPLINE_LVL, 1,
#else
        MHD_OPTION_STRICT_FOR_CLIENT, 1,
#endif
        MHD_OPTION_END);
    if (daemon == nullptr) {
        p.log.note("the HTTP server could not start");
        return;
    }
    {
        std::unique_lock<std::mutex> lock(p.stopMutex);
        p.stopAsked.wait(lock, [&] { return p.stopping; });
    }
    // No new connection; the requests in hand are answered, for as long as
    // a replay may play, then every connection is closed.
    const MHD_socket listening = MHD_quiesce_daemon(daemon);
    const auto longest = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            p.settings.ranking.longestPlay + std::chrono::seconds(5));
    while (p.inHand.load() > 0 && Clock::now() < longest) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A call still in a desk worker's hands holds its connection: each ends
    // within the desk's own bounds, and none is taken from now on.
    p.replays.finish();
    p.calls.finish();
    MHD_stop_daemon(daemon);
    if (listening >= 0 && listening == p.listening) {
        ::close(listening);
        p.listening = -1;
    }
}

void ScoresServer::stop() {
    Parts& p = *parts_;
    {
        const std::lock_guard<std::mutex> lock(p.stopMutex);
        p.stopping = true;
    }
    p.stopAsked.notify_all();
}
