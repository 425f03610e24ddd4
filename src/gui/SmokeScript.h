#pragma once

#include <QObject>
#include <QStringList>

namespace evo {

class TitleWindow;

// A test-only driver of the window program. When the environment variable EVO_SMOKE_SCRIPT
// names a file, its lines are run one after the other on the window thread:
//   wait MS          let the program run for MS milliseconds
//   movie            click the opening movie
//   train 789|701    click a train button
//   start            the "Start" menu command of the driving window
//   key TEXT         type the characters of TEXT into the driving window
//   screenshot FILE  save the driving window's client area as it is shown
//   close            close the driving window
//   quit             click Quit
// Message boxes that appear are printed to stderr and closed, so a run never waits on one.
class SmokeScript : public QObject {
    Q_OBJECT
public:
    explicit SmokeScript(TitleWindow& title);

private:
    void step();
    void run(const QString& line);

    TitleWindow& title_;
    QStringList lines_;
    int next_ = 0;
};

} // namespace evo
