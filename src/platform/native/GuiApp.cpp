#include "platform/native/GuiApp.h"

#include <QApplication>
#include <QDir>

#include "common/ProgramState.h"
#include "platform/native/FFmpegVideoReader.h"
#include "platform/native/OpenALChannels.h"
#include "platform/native/OtherWindows.h"
#include "platform/native/QtHost.h"
#include "platform/native/SmokeScript.h"
#include "platform/native/TitleWindow.h"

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
