#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Image.h"

namespace evo {

struct ProgramState;
class StepTimers;

// The driving window's lifecycle: the preparation, "Start", the closing. One per train choice;
// the constructor gives the program state a new set of window models (ps.form1). Every handler
// runs on the window thread; those that write train state take ps.lock themselves.
class TForm1 {
public:
    TForm1(ProgramState& ps, StepTimers& timers);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The preparation. An error is shown in the error box and the remaining steps are skipped;
    // returns false then (or when the brake step check ended the program).
    bool FormCreate();
    // "Start": starts both steps (each once) and clears WaitingForStart.
    void start1Click();
    // The closing: stops everything and releases the sounds. Runs once; later calls do nothing.
    void CloseQuery();
    // The `back` picture: closes the window like its close box.
    void BackClick();

    bool prepared() const { return prepared_; }
    bool closed() const { return closed_; }

    // The front-end's way to hide the window after BackClick has run the closing.
    std::function<void()> hideWindow;

    Image WorkBitmap;
    std::shared_ptr<const Image> FrameBitmap; // the picture of the video area, by handle

private:
    void prepare();
    void reportBrokenSettings();
    // One message box naming the data-file names outside the data folder, with file and line.
    void reportRefusedFiles();

    ProgramState& ps_;
    StepTimers& timers_;
    bool prepared_ = false;
    // What the preparation is reading, named when it runs out of memory.
    std::string reading_;
    bool closed_ = false;
};

// Settings outside the range the steps need, as "[Key] = value" lines (empty when none).
std::string brokenSettings(const ProgramState& ps);

} // namespace evo
