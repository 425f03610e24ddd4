#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "data/TextFile.h"
#include "gui/ImageFile.h"
#include "support/TestHost.h"

namespace evo {

// A fresh program with a driving window and a data folder of its own, where small bitmaps can
// be written under the names the data files use.
class DataFixture : public ::testing::Test {
protected:
    std::unique_ptr<ProgramState> ps = std::make_unique<ProgramState>();
    TestHost host;
    std::filesystem::path dir;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "evo-data-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::filesystem::create_directories(dir / "image");
        ps->dataDir = dir.string();
        ps->host = &host;
        ps->form1 = std::make_unique<Form1Model>();
    }

    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Writes a w x h bitmap of one colour at `name` (a data-file name, backslashes allowed).
    void writeBmp(std::string name, int w, int h, std::uint32_t colour = 0xFFFF0000u) {
        for (char& c : name) {
            if (c == '\\') {
                c = '/';
            }
        }
        ASSERT_TRUE(saveImageFile((dir / name).string(), Image(w, h, colour))) << name;
    }

    // Writes a bitmap whose columns are coloured by x: pixel (x, y) = 0xFF000000 | x.
    void writeColumnBmp(std::string name, int w, int h) {
        Image img(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                img.at(x, y) = 0xFF000000u | static_cast<std::uint32_t>(x);
            }
        }
        for (char& c : name) {
            if (c == '\\') {
                c = '/';
            }
        }
        ASSERT_TRUE(saveImageFile((dir / name).string(), img)) << name;
    }

    // The text of the DataError that `f` raises, or "" when it raises none.
    template <typename F> static std::string errorOf(F&& f) {
        try {
            f();
        } catch (const DataError& e) {
            return e.text();
        }
        return {};
    }
};

// Lines joined with CR LF, as the data files are written.
inline std::string lines(std::initializer_list<std::string> ls) {
    std::string out;
    for (const std::string& l : ls) {
        out += l;
        out += "\r\n";
    }
    return out;
}

} // namespace evo
