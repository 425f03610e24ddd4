#include "media/TextCodec.h"

#include <iconv.h>

#include <cerrno>

namespace evo {

namespace {

// One conversion descriptor per direction and thread, opened on first use: opening one
// costs more than converting a caption, and captions are converted several times a second.
class Descriptor {
public:
    Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Descriptor() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Converts with iconv, replacing each byte that does not convert by `replacement` (each whole
// character when the source is UTF-8).
std::string convert(const Descriptor& descriptor, std::string_view in, std::string_view replacement,
                    bool utf8Source = false) {
    if (!descriptor.valid()) {
        return std::string(in);
    }
    iconv_t cd = descriptor.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // the initial shift state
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
    return out;
}

} // namespace

std::string cp932ToUtf8(std::string_view bytes) {
    thread_local const Descriptor fromCp932("UTF-8", "CP932");
    return convert(fromCp932, bytes, "\xEF\xBF\xBD");
}

std::string utf8ToCp932(std::string_view text) {
    thread_local const Descriptor toCp932("CP932", "UTF-8");
    return convert(toCp932, text, "?", true);
}

} // namespace evo
