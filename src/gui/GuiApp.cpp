#include "gui/GuiApp.h"

#include <QApplication>
#include <QDir>

#include "audio/OpenALChannels.h"
#include "common/ProgramState.h"
#include "gui/OtherWindows.h"
#include "gui/QtHost.h"
#include "gui/SmokeScript.h"
#include "gui/TitleWindow.h"
#include "media/FFmpegVideoReader.h"

namespace evo {

int runGui(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Viziz Evoruvozu"));
    QApplication::setApplicationDisplayName(QStringLiteral("Viziz Evoruvozu"));
    // The program ends when the title window closes, not when its last visible window does
    // (the title window is hidden while a driving window is shown).
    QApplication::setQuitOnLastWindowClosed(false);

    ProgramState ps;
    ps.dataDir = QDir::currentPath().toStdString();
    QtHost host;
    ps.host = &host;
    FFmpegVideoReader video;
    ps.video = &video;
    OpenALChannels channels;
    ps.channels = &channels;

    int result = 0;
    {
        TitleWindow form5(ps, host);
        TForm4Window form4(ps);
        TForm3Window form3(ps);
        form5.setSideWindows(&form3, &form4);
        form5.show();
        SmokeScript smoke(form5);
        if (!host.terminating()) {
            result = app.exec();
        }
    }
    ps.channels = nullptr;
    ps.host = nullptr;
    ps.video = nullptr;
    return result;
}

} // namespace evo
