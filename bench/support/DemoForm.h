#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "../../tests/support/TestHost.h"
#include "audio/SimulatedChannels.h"
#include "common/ProgramState.h"
#include "shell/Form1.h"
#include "shell/StepTimers.h"

namespace evo {

// Step timers that never run: a benchmark calls the steps itself.
class NoTimers : public StepTimers {
public:
    void startFast() override {}
    void stopFast() override {}
    bool fastRunning() const override { return false; }
    void startSlow() override {}
    void stopSlow() override {}
    bool slowRunning() const override { return false; }
    void installIdle() override {}
    void removeIdle() override {}
    bool idleInstalled() const override { return false; }
};

// The demo's driving window for train 789, prepared as the window program prepares it, with
// simulated sound channels and no step timers. Closed when it goes.
struct DemoForm {
    static std::string folder() { return std::string(EVO_BINARY_DIR) + "/demo"; }

    TestHost host;
    SimulatedChannels channels;
    std::unique_ptr<ProgramState> ps = std::make_unique<ProgramState>();
    NoTimers timers;
    std::unique_ptr<TForm1> form;

    // Runs the preparation; "" when the window is ready, else why not (for SkipWithError).
    std::string open(VideoReader* video = nullptr) {
        if (!std::filesystem::exists(folder() + "/789_line.txt")) {
            return "the demo scenario is not generated (ninja demo)";
        }
        ps->dataDir = folder();
        ps->host = &host;
        ps->channels = &channels;
        ps->video = video;
        ps->train.TrainPrefix = "789";
        form = std::make_unique<TForm1>(*ps, timers);
        opened_ = form->FormCreate();
        return opened_ ? "" : "the demo scenario did not load";
    }

    DemoForm() = default;
    DemoForm(const DemoForm&) = delete;
    DemoForm& operator=(const DemoForm&) = delete;
    ~DemoForm() {
        if (opened_) {
            form->CloseQuery();
        }
    }

private:
    bool opened_ = false;
};

} // namespace evo
