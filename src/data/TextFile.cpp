#include "data/TextFile.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"
#include "platform/RegularFile.h"

namespace evo {

namespace {

constexpr char CtrlZ = '\x1A';

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view skipLeadingBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) {
        ++i;
    }
    return s.substr(i);
}

// Replaces %s in a message by the offending line.
std::string withLine(std::string_view pattern, const std::string& line) {
    std::string out(pattern);
    std::size_t at = out.find("%s");
    return out.replace(at, 2, line);
}

[[noreturn]] void conversionError(std::string_view pattern, const std::string& line,
                                  const TextReader& at) {
    throw DataError(withLine(pattern, at.display(line)), at.fileName(), at.lineNumber());
}

constexpr std::string_view NotInteger = "'%s' は整数ではありません";
constexpr std::string_view NotFloat = "'%s' は浮動小数点数ではありません";

// Parses a decimal number: optional sign, digits with an optional ".", optional exponent.
// Leading and trailing blanks are allowed, as the run-time library's float conversion does.
bool parseDecimal(const std::string& line, long double& out) {
    std::string_view s = skipLeadingBlanks(line);
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and a second sign: allow only the plain form.
    if (s.empty() || s.front() == '+' || s.front() == '-') {
        return false;
    }
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
            return false;
        }
    }
    long double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

} // namespace

TextReader::TextReader(std::string bytes, std::string fileName)
    : bytes_(std::move(bytes)), fileName_(std::move(fileName)) {
    std::size_t z = bytes_.find(CtrlZ);
    end_ = z == std::string::npos ? bytes_.size() : z;
}

bool TextReader::eof() const {
    return pos_ >= end_;
}

std::string TextReader::readLine() {
    ++line_;
    if (pos_ >= end_) {
        return {};
    }
    std::size_t stop = bytes_.find_first_of("\r\n", pos_);
    if (stop == std::string::npos || stop > end_) {
        stop = end_;
    }
    if (stop - pos_ > MaxLineBytes) {
        rangeError(*this);
    }
    std::string line = bytes_.substr(pos_, stop - pos_);
    pos_ = stop;
    if (pos_ < end_) {
        // CR LF is one line end; a bare CR or a bare LF is one too.
        if (bytes_[pos_] == '\r' && pos_ + 1 < end_ && bytes_[pos_ + 1] == '\n') {
            ++pos_;
        }
        ++pos_;
    }
    return line;
}

std::string TextReader::display(const std::string& bytes) const {
    return toDisplay_ ? toDisplay_(bytes) : bytes;
}

TextReader openTextFile(const std::string& dataDir, const std::string& name) {
    const std::string path = resolveDataPath(dataDir, name);
    // Only a regular file (a folder of that name is no file either, and a FIFO would block).
    std::string why;
    const int fd = openRegularFile(path, why);
    if (fd < 0) {
        throw DataError("ファイルが見つかりません", name, 0);
    }
    // Read in blocks, and only as far as the reader will go: to a Ctrl-Z, or through the first
    // line that is too long (it raises the range error at its line). A file larger than any
    // data file is refused with its name.
    std::string bytes;
    std::size_t lineLength = 0;
    bool done = false;
    char block[65536];
    while (!done) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        std::size_t keep = static_cast<std::size_t>(n);
        for (std::size_t i = 0; i < keep; ++i) {
            const char c = block[i];
            if (c == CtrlZ || ++lineLength > TextReader::MaxLineBytes) {
                keep = i + 1;
                done = true;
            } else if (c == '\r' || c == '\n') {
                lineLength = 0;
            }
        }
        if (bytes.size() + keep > TextReader::MaxFileBytes) {
            ::close(fd);
            throw DataError("the file is larger than " +
                                std::to_string(TextReader::MaxFileBytes >> 20) + " MiB",
                            name, 0);
        }
        bytes.append(block, keep);
    }
    ::close(fd);
    return TextReader(std::move(bytes), name);
}

TextReader openDataFile(const ProgramState& ps, const std::string& name) {
    TextReader text = openTextFile(ps.dataDir, name);
    if (const Host* host = ps.host) {
        text.setDisplay([host](std::string_view bytes) { return host->toDisplay(bytes); });
    }
    return text;
}

int toInteger(const std::string& line, const TextReader& at) {
    std::string_view s = skipLeadingBlanks(line);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // from_chars takes no sign of its own here: a second sign is not a number.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (s.empty() || s.front() == '+' || s.front() == '-' || ec != std::errc() ||
        end != s.data() + s.size()) {
        conversionError(NotInteger, line, at);
    }
    constexpr std::uint64_t maxPositive = std::numeric_limits<std::int32_t>::max();
    if (magnitude > maxPositive + (negative ? 1 : 0)) {
        conversionError(NotInteger, line, at);
    }
    auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<int>(negative ? -value : value);
}

Fixed4 toFixed4(const std::string& line, const TextReader& at) {
    long double v = 0;
    // The stored integer must fit in 64 bits.
    constexpr long double limit = 9.2e14L;
    if (!parseDecimal(line, v) || std::fabs(v) >= limit) {
        conversionError(NotFloat, line, at);
    }
    return Fixed4::fromLD(v);
}

long double toExtended(const std::string& line, const TextReader& at) {
    long double v = 0;
    if (!parseDecimal(line, v)) {
        conversionError(NotFloat, line, at);
    }
    return v;
}

std::string fileNameAt(ProgramState& ps, std::string name, const TextReader& at) {
    if (!name.empty() && isOutsideDataDir(ps.dataDir, name)) {
        ps.refusedFiles.push_back(at.display(name) + " (" + at.fileName() + ":" +
                                  std::to_string(at.lineNumber()) + ")");
    }
    return name;
}

void rangeError(const TextReader& at) {
    throw DataError("範囲チェックエラー", at.fileName(), at.lineNumber());
}

} // namespace evo
