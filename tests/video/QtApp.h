#pragma once

#include <QApplication>

namespace evo::testqt {

// The test program's one Qt application (offscreen unless told otherwise).
inline QApplication& app() {
    static int argc = 1;
    static char name[] = "test_video";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Never destroyed: Qt's own statics may already be gone when static objects are.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

} // namespace evo::testqt
