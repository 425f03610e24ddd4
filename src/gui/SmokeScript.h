#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace evo {

class SdlVirtualPad;
class TitleWindow;

// A test-only driver of the window program. When the environment variable EVO_SMOKE_SCRIPT
// names a file, its lines are run one after the other on the window thread:
//   wait MS          let the program run for MS milliseconds
//   movie            click the opening movie
//   train 789|701    click a train button
//   start            the "Start" menu command of the driving window
//   key TEXT         type the characters of TEXT into the driving window
//   fkey N [shift]   press the function key FN (1 to 12), with Shift when "shift" follows
//   screenshot FILE  save the driving window's client area as it is shown
//   pad add VVVV:PPPP [NAME]   attach an SDL virtual game controller (6 axes, 15 buttons,
//                    1 hat, SDL's standard gamepad layout) with those USB ids
//   pad axis N V | pad button N down|up | pad hat N MASK | pad remove   drive or detach the
//                    controller last attached
//   handle           print "smoke: handle POWER BRAKE" (PowerNotch, BrakeNotch)
//   close            close the driving window
//   quit             click Quit
//   folder           print the scenario folder in use ("smoke: folder DIR")
// Message boxes that appear are printed to stderr and closed, so a run never waits on one.
class SmokeScript : public QObject {
    Q_OBJECT
public:
    explicit SmokeScript(TitleWindow& title);
    ~SmokeScript() override;

protected:
    // Sees every message box as it is shown, to close it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step();
    void run(const QString& line);
    void pad(const QStringList& words);

    TitleWindow& title_;
    QStringList lines_;
    int next_ = 0;
    std::vector<std::unique_ptr<SdlVirtualPad>> pads_;
};

} // namespace evo
