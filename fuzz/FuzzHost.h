#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/ProgramState.h"
#include "data/TextFile.h"
#include "platform/Host.h"

namespace evo::fuzz {

// A host without pictures: every bitmap fails to load, boxes are dropped.
class NoImageHost : public Host {
public:
    void errorBox(const std::string&) override {}
    void messageBox(const std::string&) override {}
    void status(const std::string&) override {}
    void terminate() override {}
    bool loadImage(const std::string&, Image&) override { return false; }
    std::string toDisplay(std::string_view sjis) const override { return std::string(sjis); }
};

// A fresh program on the host above with a driving window, as the data-file readers and the
// builders after them expect.
struct FuzzProgram {
    NoImageHost host;
    std::unique_ptr<ProgramState> ps = std::make_unique<ProgramState>();

    FuzzProgram() {
        ps->host = &host;
        ps->form1 = std::make_unique<Form1Model>();
    }
};

// The fuzzer's bytes as the text file `fileName`.
inline TextReader fuzzText(const std::uint8_t* data, std::size_t size, std::string fileName) {
    return TextReader(std::string(reinterpret_cast<const char*>(data), size), std::move(fileName));
}

} // namespace evo::fuzz
