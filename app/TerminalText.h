#pragma once

#include <ostream>
#include <streambuf>

namespace evo {

// While it lives, a stream's control bytes other than the line end and the tab are written as
// \xHH: texts from scripts, data files and file names reach the terminal as text, never as
// escape sequences or carriage returns that would rewrite what it shows.
class EscapeControls : public std::streambuf {
public:
    explicit EscapeControls(std::ostream& stream);
    ~EscapeControls() override;
    EscapeControls(const EscapeControls&) = delete;
    EscapeControls& operator=(const EscapeControls&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool put(char c);

    std::ostream& stream_;
    std::streambuf* target_;
};

} // namespace evo
