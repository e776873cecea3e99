/*
 * Turns a request's path into an open file of the page's folder, or into nothing. `open` first has
 * `webFilePath` decode and check the text alone, then resolves links on disk and compares the
 * result with the folder's own resolved path, and last opens it and asks the descriptor what it
 * is.
 */
#include "platform/scores/web_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> realPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
    return std::string(resolved);
}

}  // namespace

std::optional<std::string> webFilePath(std::string_view requestPath) {
    if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
    std::string decoded;
    for (std::size_t i = 0; i < requestPath.size(); ++i) {
        char c = requestPath[i];
        if (c == '%') {
            // Both digits must be there: in "/a%2" the second is missing and the path is refused.
            // "%2F" gives 2 * 16 + 15 = 47, a slash.
            const int high = i + 2 < requestPath.size() ? hexDigit(requestPath[i + 1]) : -1;
            const int low = high < 0 ? -1 : hexDigit(requestPath[i + 2]);
            if (low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so "%00" and "%5C" are caught as well.
        if (c == '\0' || c == '\\') return std::nullopt;
        decoded += c;
    }
    if (decoded.back() == '/') decoded += "index.html";
    // Every segment between slashes: not empty, and not hidden ("." and
    // ".." among them).
    for (std::size_t start = 1; start <= decoded.size();) {
        // "/a//b" is refused with start and end both 3. A slash decoded from "%2F" divides
        // segments too.
        const std::size_t end = std::min(decoded.find('/', start), decoded.size());
        if (end == start || decoded[start] == '.') return std::nullopt;
        start = end + 1;
    }
    return decoded.substr(1);
}

const char* webMediaType(std::string_view path) {
    static constexpr struct {
        std::string_view ending;
        const char* type;
    } kTypes[] = {
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ogg", "audio/ogg"},
        {".txt", "text/plain"},
    };
    for (const auto& [ending, type] : kTypes) {
        if (path.size() >= ending.size() && path.substr(path.size() - ending.size()) == ending) return type;
    }
    return "application/octet-stream";
}

WebFolder::WebFolder(const std::string& root) {
    if (root.empty()) return;
    // A root that cannot be resolved leaves `root_` empty, and `usable` false.
    root_ = realPath(root).value_or("");
}

std::optional<WebFolder::File> WebFolder::open(std::string_view requestPath) const {
    if (root_.empty()) return std::nullopt;
    const auto relative = webFilePath(requestPath);
    if (!relative) return std::nullopt;
    // The path with every link resolved must still be in the folder, and
    // what is opened is that resolved path, a link no more.
    const auto resolved = realPath(root_ + "/" + *relative);
    // The slash is part of the comparison: with the root /srv/www, /srv/www2/a begins alike but is
    // refused.
    if (!resolved || resolved->compare(0, root_.size() + 1, root_ + "/") != 0) return std::nullopt;
    const int descriptor = ::open(resolved->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat status {};
    // Asked of the descriptor, so that kind and size belong to the file just opened even if the
    // path has changed since.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    // The type follows the name requested, not the name a link resolved to.
    return File{descriptor, static_cast<std::uint64_t>(status.st_size), webMediaType(*relative)};
}
