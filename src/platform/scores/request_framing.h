#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes of one connection as they arrive, read for the framing of each
// request in them: where its head ends, where its body ends and the next
// request begins. A request is framed one way only, so that a proxy in front
// cannot read a request where this server reads another: every line of a
// head ends in CR LF (no bare LF, no bare CR), no header line is folded onto
// the next, no header's name holds a space or a tab, there is one
// Content-Length at most, of decimal digits alone, and the head keeps within
// its bounds. The first request that breaks a rule is the connection's last:
// what comes after it is no request at all.
class RequestFraming {
  public:
    struct Limits {
        std::size_t requestLine = 8 * 1024;
        std::size_t head = 16 * 1024;
        std::size_t headerLines = 64;
    };
    RequestFraming() : RequestFraming(Limits{}) {}
    explicit RequestFraming(Limits limits) : limits_(limits) {}

    void feed(const char* bytes, std::size_t count);

    // The first request (counted from 0 on the connection) that breaks a
    // rule, with the status that refuses it and why; `broken` false until then.
    struct Fault {
        bool broken = false;
        std::uint64_t request = 0;
        int status = 0;
        std::string why;
    };
    [[nodiscard]] const Fault& fault() const { return fault_; }

  private:
    void endLine();
    void breaks(int status, const char* why);

    Limits limits_;
    Fault fault_;
    bool done_ = false;  // broken, or a body whose end cannot be known
    std::uint64_t request_ = 0;
    std::size_t lineIndex_ = 0;  // in the head: 0 for the request line
    std::size_t headBytes_ = 0;
    std::string line_;
    bool afterCr_ = false;
    std::size_t lengths_ = 0;
    std::uint64_t bodyLength_ = 0;
    bool chunked_ = false;
    std::uint64_t bodyLeft_ = 0;
};
