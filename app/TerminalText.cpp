/*
 * Slips a filter between a stream and its own buffer: overflow() and xsputn() both pass their
 * bytes through put(), which forwards or escapes them. It keeps no characters itself, and the
 * stream must outlive it because the destructor restores the old buffer.
 */
#include "TerminalText.h"

namespace evo {

EscapeControls::EscapeControls(std::ostream& stream) : stream_(stream), target_(stream.rdbuf()) {
    stream_.rdbuf(this);
}

EscapeControls::~EscapeControls() {
    stream_.rdbuf(target_);
}

bool EscapeControls::put(char c) {
    // Unsigned, so UTF-8 bytes from 0x80 up compare as large and pass unchanged. ESC, 0x1b, splits
    // into 1 and 11 and becomes \x1b.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x20 && byte != 0x7f) || c == '\n' || c == '\t') {
        return target_->sputc(c) != traits_type::eof();
    }
    static constexpr char Hex[] = "0123456789abcdef";
    const char escaped[4] = {'\\', 'x', Hex[byte >> 4], Hex[byte & 15]};
    return target_->sputn(escaped, 4) == 4;
}

EscapeControls::int_type EscapeControls::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    return put(traits_type::to_char_type(c)) ? c : traits_type::eof();
}

std::streamsize EscapeControls::xsputn(const char* s, std::streamsize n) {
    for (std::streamsize i = 0; i < n; ++i) {
        if (!put(s[i])) {
            return i;
        }
    }
    return n;
}

int EscapeControls::sync() {
    return target_->pubsync();
}

} // namespace evo
