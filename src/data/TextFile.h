#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/Fixed4.h"

namespace evo {

struct ProgramState;
struct ReadLog;

// Lines of a data file held in memory. A line ends at CR (an LF right after it is skipped) or
// at a bare LF; Ctrl-Z or the end of the bytes ends the file; reading past the end gives empty
// lines. Lines stay bytes (Shift-JIS). A line longer than MaxLineBytes raises the range error
// at its line: no value or file name of a data file comes near it.
class TextReader {
public:
    static constexpr std::size_t MaxLineBytes = 64 * 1024;
    // The largest data file read; a larger one is refused with its name.
    static constexpr std::size_t MaxFileBytes = 64u << 20;

    TextReader(std::string bytes, std::string fileName);

    bool eof() const;
    // Reads the next line; past the end an empty line.
    std::string readLine();
    // Number of the line last read (1-based; 0 before the first).
    int lineNumber() const { return line_; }
    const std::string& fileName() const { return fileName_; }

    // How a line is shown in an error text (Shift-JIS to UTF-8); without one, bytes unchanged.
    void setDisplay(std::function<std::string(std::string_view)> toDisplay) {
        toDisplay_ = std::move(toDisplay);
    }
    std::string display(const std::string& bytes) const;

    // Collect mode: errors and the places of keys and entries go to `log`, and the reading
    // goes on (see ReadLog). Null, the default, raises the first error.
    void collectInto(ReadLog* log) { log_ = log; }
    ReadLog* log() const { return log_; }

private:
    std::string bytes_;
    std::string fileName_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    int line_ = 0;
    std::function<std::string(std::string_view)> toDisplay_;
    ReadLog* log_ = nullptr;
};

// Opens a data file from dataDir (name mapped as every data-file name is); a file that cannot
// be found, or is no regular file, raises "ファイルが見つかりません", one larger than
// MaxFileBytes an error that says so. The file is read only up to a Ctrl-Z or through its first
// over-long line.
TextReader openTextFile(const std::string& dataDir, const std::string& name);

// The same from ps.dataDir; conversion errors show the line converted by ps.host for display.
TextReader openDataFile(const ProgramState& ps, const std::string& name);

// Conversions of a value line; a failure raises the conversion error naming the reader's file
// and current line.
int toInteger(const std::string& line, const TextReader& at);
Fixed4 toFixed4(const std::string& line, const TextReader& at);
long double toExtended(const std::string& line, const TextReader& at);

// A file name read at the reader's current line. A name that leads outside the data folder is
// noted in ps.refusedFiles with the reader's file and line; it is never opened (the file
// paths give nothing for it), so the program goes on as for a missing file.
std::string fileNameAt(ProgramState& ps, std::string name, const TextReader& at);

// Raises "範囲チェックエラー" at the reader's current line.
[[noreturn]] void rangeError(const TextReader& at);

} // namespace evo
