#pragma once

#include <stdexcept>
#include <string>

namespace evo {

// A failure while reading or preparing: `text` is exactly the message the user sees in the
// error box (UTF-8); `file` and `line` say where it happened (line 0 when not known).
class DataError : public std::runtime_error {
public:
    DataError(std::string text, std::string file = {}, int line = 0)
        : std::runtime_error(text), text_(std::move(text)), file_(std::move(file)), line_(line) {}

    const std::string& text() const { return text_; }
    const std::string& file() const { return file_; }
    int line() const { return line_; }

    // "text" on the first line and, when known, "file:line" on a second.
    std::string report() const {
        if (file_.empty()) {
            return text_;
        }
        return text_ + "\n" + file_ + ":" + std::to_string(line_);
    }

private:
    std::string text_;
    std::string file_;
    int line_;
};

} // namespace evo
