#include "media/TextCodec.h"

#include <iconv.h>

#include <cerrno>

namespace evo {

namespace {

// Converts with iconv, replacing each byte that does not convert by `replacement` (each whole
// character when the source is UTF-8).
std::string convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, bool utf8Source = false) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string(in);
    }
    std::string out;
    out.reserve(in.size() * 2);
    char buf[256];
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL (a truncated sequence at the end): skip one byte.
            out.append(replacement);
            ++src;
            --srcLeft;
            while (utf8Source && srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
                ++src;
                --srcLeft;
            }
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    iconv_close(cd);
    return out;
}

} // namespace

std::string cp932ToUtf8(std::string_view bytes) {
    return convert("UTF-8", "CP932", bytes, "\xEF\xBF\xBD");
}

std::string utf8ToCp932(std::string_view text) {
    return convert("CP932", "UTF-8", text, "?", true);
}

} // namespace evo
