#include "gui/OffscreenApp.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <cstdio>

namespace evo {

namespace {

bool notesShown = false;

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (notesShown || type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

} // namespace

void showOffscreenNotes(bool shown) {
    notesShown = shown;
}

void ensureOffscreenApplication() {
    static int argc = 1;
    static char name[] = "evoruvozu";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr) {
        return; // the window program's, a test's or the remote interface's application
    }
    const QByteArray verbose = qgetenv("EVO_VERBOSE");
    notesShown = notesShown || (!verbose.isEmpty() && verbose != "0");
    // Stays installed to the end: Qt writes its thread storage notes while the program exits.
    qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QGuiApplication app(argc, argv);
}

} // namespace evo
