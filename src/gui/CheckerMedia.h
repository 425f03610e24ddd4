#pragma once

#include <string>
#include <string_view>

#include "platform/FileProbe.h"
#include "platform/Host.h"

namespace evo {

// The route checker's view of the outside world, shared by `--check` and the route studio:
// pictures through the program's image reader, texts converted as the windows show them, and
// no box ever shown.
class CheckerHost : public Host {
public:
    void errorBox(const std::string&) override {}
    void messageBox(const std::string&) override {}
    void status(const std::string&) override {}
    void terminate() override {}
    bool loadImage(const std::string& path, Image& out) override;
    std::string toDisplay(std::string_view sjis) const override;
};

// Waves and the title JPEG probed with the libraries the program plays and shows them with.
class CheckerProbe : public FileProbe {
public:
    bool wave(const std::string& path, WaveFormat& out) override;
    bool jpeg(const std::string& path, int& width, int& height) override;
};

} // namespace evo
