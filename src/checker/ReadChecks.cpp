// The errors the preparation itself raises, with its texts, as the reading met them.
#include <string_view>

#include "checker/CheckContext.h"

namespace evo {

namespace {

const char* idOf(std::string_view text) {
    if (text == "ファイルが見つかりません") {
        return "not-found";
    }
    if (text.ends_with("it is never opened")) {
        return "file-unreadable"; // there, but a FIFO, a folder or a loop of links
    }
    if (text == "範囲チェックエラー") {
        return "capacity";
    }
    if (text.ends_with("は整数ではありません")) {
        return "not-integer";
    }
    if (text.ends_with("は浮動小数点数ではありません")) {
        return "not-decimal";
    }
    if (text.starts_with("ファイル ") && text.ends_with(" は開けません")) {
        return "bitmap-open";
    }
    return "read";
}

} // namespace

void checkReadErrors(CheckContext& c) {
    for (const CheckedFile* f : {&c.mascon, &c.route, &c.strings, &c.train}) {
        for (const DataError& e : f->log.errors) {
            c.add(idOf(e.text()), e.file().empty() ? f->name : e.file(), e.line(), e.text());
        }
    }
}

} // namespace evo
