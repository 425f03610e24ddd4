#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "FuzzHost.h"
#include "checker/ScenarioCheck.h"
#include "platform/VideoReader.h"

namespace {

namespace fs = std::filesystem;

// Any file opens as a 600-frame video at 30 frames a second, so that the frame checks run.
class FixedVideo : public evo::VideoReader {
public:
    bool open(const std::string&) override { return open_ = true; }
    bool isOpen() const override { return open_; }
    void close() override { open_ = false; }
    int frameCount() const override { return open_ ? 600 : 0; }
    double frameRate() const override { return 30; }
    std::shared_ptr<const evo::Image> frameHandle(int) override { return picture_; }
    const evo::Image& frame(int) override { return *picture_; }

private:
    bool open_ = false;
    std::shared_ptr<const evo::Image> picture_ = std::make_shared<evo::Image>(4, 4);
};

// Waves: only their names matter here; every one is a short mono wave.
class FixedProbe : public evo::FileProbe {
public:
    bool wave(const std::string&, evo::WaveFormat& out) override {
        out = {22050, 1, 100, true};
        return true;
    }
    bool jpeg(const std::string&, int& width, int& height) override {
        width = height = 1;
        return true;
    }
};

// The folder of this process: every named media file that the seeds use exists (empty). It is
// removed at exit: the handler is registered once the path is made, so it runs before the
// path itself is destroyed.
const fs::path& folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("evo_fuzz_check_" + std::to_string(::getpid()));
        fs::create_directories(d / "move");
        fs::create_directories(d / "sound");
        fs::create_directories(d / "image");
        for (const char* f : {"move/line.avi", "move/opening.avi", "sound/s.wav", "image/p.bmp"}) {
            std::ofstream(d / f);
        }
        return d;
    }();
    static const int removal = std::atexit([] {
        std::error_code ec;
        fs::remove_all(folder(), ec);
    });
    (void)removal;
    return dir;
}

} // namespace

// The whole checker over a folder whose four data files are the input cut at lines "@@@@":
// mascon.txt, the route file, string.txt, the train file (a missing part is a missing file).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const char* const names[] = {"mascon.txt", "f_line.txt", "string.txt", "f_train.txt"};
    std::size_t at = 0;
    for (const char* name : names) {
        fs::remove(folder() / name);
        if (at > input.size()) {
            continue;
        }
        std::size_t cut = input.find("\n@@@@\n", at);
        const std::string_view part =
            input.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at);
        std::ofstream(folder() / name, std::ios::binary)
            .write(part.data(), static_cast<std::streamsize>(part.size()));
        at = cut == std::string_view::npos ? input.size() + 1 : cut + 6;
    }
    evo::fuzz::NoImageHost host;
    FixedProbe probe;
    evo::CheckMedia media;
    media.host = &host;
    media.probe = &probe;
    media.newVideo = [] { return std::make_unique<FixedVideo>(); };
    evo::checkScenario(folder().string(), {"f"}, media);
    return 0;
}
