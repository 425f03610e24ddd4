/*
 * Takes the place of the real Host in tests: the texts and paths it is given are kept in call
 * order in public lists, where a test can read them, and nothing is shown. Pictures and text
 * conversion still go through the program's own functions.
 */
#pragma once

#include <string>
#include <vector>

#include "gui/ImageFile.h"
#include "media/TextCodec.h"
#include "platform/Host.h"

namespace evo {

// A Host for tests: records every box and status text, loads real pictures, converts texts.
class TestHost : public Host {
public:
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    std::vector<std::string> statuses;
    std::vector<std::string> documents;
    bool terminated = false;

    void errorBox(const std::string& text) override { errors.push_back(text); }
    void messageBox(const std::string& text) override { messages.push_back(text); }
    void status(const std::string& text) override { statuses.push_back(text); }
    void openDocument(const std::string& path) override { documents.push_back(path); }
    // Only sets the flag and returns, so the caller's code after it still runs.
    void terminate() override { terminated = true; }
    bool loadImage(const std::string& path, Image& out) override {
        return loadImageFile(path, out);
    }
    std::string toDisplay(std::string_view sjis) const override { return cp932ToUtf8(sjis); }
};

} // namespace evo
