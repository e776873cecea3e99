#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The page's folder, served at /. Only a regular file whose real path stays
// inside the folder is served: no symbolic link out of it, no path segment
// that starts with "." (no dotfile, no ".."), no NUL.
class WebFolder {
  public:
    // An empty root: no folder, nothing served.
    explicit WebFolder(const std::string& root);

    [[nodiscard]] bool usable() const { return !root_.empty(); }

    struct File {
        int descriptor = -1;  // the caller's to close
        std::uint64_t size = 0;
        const char* type = "";
    };
    // The file that a request's path (as sent, percent-encoded) names, or
    // none where it names no file that may be served.
    [[nodiscard]] std::optional<File> open(std::string_view requestPath) const;

  private:
    std::string root_;  // its real path, without a trailing slash
};

// A request's path as a path inside the folder ("index.html" for "/"), or
// none where it may not be served: not absolute, a bad or NUL escape, an
// empty segment or one that starts with ".".
[[nodiscard]] std::optional<std::string> webFilePath(std::string_view requestPath);

// The media type the page's files are served as, by their name's ending.
[[nodiscard]] const char* webMediaType(std::string_view path);
