#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "data/CabBuilder.h"
#include "data/TextFile.h"
#include "data/TrainReader.h"
#include "platform/Host.h"

namespace {

// A host without pictures: every bitmap fails to load, boxes are dropped.
class NoImageHost : public evo::Host {
public:
    void errorBox(const std::string&) override {}
    void messageBox(const std::string&) override {}
    void status(const std::string&) override {}
    void terminate() override {}
    bool loadImage(const std::string&, evo::Image&) override { return false; }
    std::string toDisplay(std::string_view sjis) const override { return std::string(sjis); }
};

} // namespace

// The train file reader, then the cab built from whatever it read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NoImageHost host;
    auto ps = std::make_unique<evo::ProgramState>();
    ps->host = &host;
    ps->form1 = std::make_unique<evo::Form1Model>();
    ps->train.TrainPrefix = "701";
    evo::TextReader text(std::string(reinterpret_cast<const char*>(data), size), "fuzz_train.txt");
    try {
        evo::readTrainFile(*ps, text);
    } catch (const evo::DataError&) {
    }
    evo::buildCab(*ps);
    evo::setCarsLabel(*ps);
    evo::buildDoorTemp(*ps);
    evo::brakeStepCheck(*ps);
    return 0;
}
