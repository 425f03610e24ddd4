/*
 * Turns text into CP932 bytes and puts files below an output root, with failures reported as
 * exceptions. Text meant for a data file goes through toSjis first, since the two writers store
 * bytes as they get them.
 */
#include "Text.h"

#include <iconv.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace demogen {

std::string toSjis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot convert UTF-8 to CP932");
    }
    std::string in = utf8;
    // A CP932 character takes at most two bytes and a UTF-8 one at least one, so twice the input
    // length is enough. The unused tail is cut off after the conversion.
    std::string out(in.size() * 2 + 4, '\0');
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) {
        throw std::runtime_error("text not representable in CP932: " + utf8);
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::string outPath(const std::string& root, const std::string& rel) {
    std::string r = rel;
    for (char& c : r) {
        if (c == '\\') {
            c = '/';
        }
    }
    const std::filesystem::path p = std::filesystem::path(root) / r;
    std::filesystem::create_directories(p.parent_path());
    return p.string();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers opening and
    // writing.
    if (!f) {
        throw std::runtime_error("cannot write " + path);
    }
}

void writeCrlf(const std::string& path, const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) {
        all += l;
        all += "\r\n";
    }
    writeBytes(path, all);
}

} // namespace demogen
