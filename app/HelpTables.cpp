/*
 * Turns the key lists, the controller lines and the script command table into help in two shapes:
 * aligned plain text in the user's language, and English roff. Both walk the same tables in the
 * same order, so a new row shows up in both. The plain shape measures a column before it prints
 * it; the roff shape leaves widths to the formatter and escapes what it inserts.
 */
#include "HelpTables.h"

#include <algorithm>

#include "common/Texts.h"
#include "presentation/KeyList.h"
#include "shell/HeadlessScript.h"

namespace evo {

namespace {

// Columns a UTF-8 text takes in a terminal: ASCII one, other characters two.
std::size_t columns(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        // A byte of the form 10xxxxxx continues a character already counted, so a three-byte kana
        // adds 2 once.
        if (c < 0x80) {
            n += 1;
        } else if ((c & 0xC0) != 0x80) {
            n += 2;
        }
    }
    return n;
}

std::string padded(const std::string& text, std::size_t width) {
    const std::size_t used = columns(text);
    // The sizes are unsigned: without the test, a text wider than the column would wrap round to a
    // huge run of spaces.
    return text + std::string(width > used ? width - used : 0, ' ');
}

// Escapes what roff would take as its own: backslashes, and a dot or quote opening a line.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) {
        // \& has no width; it only moves the dot or quote off the start of the line, where roff
        // would read a request.
        out.insert(0, "\\&");
    }
    return out;
}

} // namespace

std::string keysAndCommandsText(const ShownText& shown) {
    std::string text;
    for (const KeyList& list : keyLists()) {
        text += "\n" + shown(list.title) + ":\n";
        // The rows are kept because the column's width depends on the translated texts, known only
        // after the whole list has been looked up.
        std::vector<std::pair<std::string, std::string>> rows;
        std::size_t width = 0;
        for (const KeyHelpLine& line : list.lines) {
            rows.emplace_back(shown(line.keys.c_str()), shown(line.action.c_str()));
            width = std::max(width, columns(rows.back().first));
        }
        for (const auto& [keys, action] : rows) {
            text += "  " + padded(keys, width + 2) + action + "\n";
        }
    }
    text += "\n" + shown(EVO_TRANSLATE_NOOP("Core", "Game controllers")) + ":\n";
    for (const std::string& line : padHelpLines()) {
        text += " " + shown(line.c_str()) + "\n";
    }
    text += "\n" +
            shown(EVO_TRANSLATE_NOOP("Core", "Headless script commands (one a line, # "
                                             "starts a comment)")) +
            ":\n";
    // The command forms are not translated, so the table can simply be walked twice.
    std::size_t width = 0;
    for (const ScriptCommandHelp& c : scriptCommandHelp()) {
        width = std::max(width, columns(c.form));
    }
    for (const ScriptCommandHelp& c : scriptCommandHelp()) {
        text += "  " + padded(c.form, width + 2) + shown(c.help) + "\n";
    }
    return text;
}

std::string keysAndCommandsRoff() {
    std::string text;
    for (const KeyList& list : keyLists()) {
        // .PD 0 closes the gaps between the entries; the bare .PD after the list restores them.
        text += ".SS " + roff(list.title) + "\n.PD 0\n";
        for (const KeyHelpLine& line : list.lines) {
            text += ".TP 24\n.B " + roff(line.keys) + "\n" + roff(line.action) + "\n";
        }
        text += ".PD\n";
    }
    text += ".SS Game controllers\n.nf\n";
    for (const std::string& line : padHelpLines()) {
        text += roff(line) + "\n";
    }
    text += ".fi\n.SH HEADLESS SCRIPT\nOne command a line;\n.B #\nstarts a comment, also after "
            "a command, except on a\n.B serial\nline.\n";
    for (const ScriptCommandHelp& c : scriptCommandHelp()) {
        text += ".TP\n.B " + roff(c.form) + "\n" + roff(c.help) + "\n";
    }
    return text;
}

} // namespace evo
