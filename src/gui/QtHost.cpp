#include "gui/QtHost.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "gui/ImageFile.h"
#include "media/TextCodec.h"

namespace evo {

void QtHost::errorBox(const std::string& text) {
    QMessageBox::critical(owner, QApplication::applicationName(), QString::fromStdString(text));
}

void QtHost::messageBox(const std::string& text) {
    QMessageBox::information(owner, QApplication::applicationName(), QString::fromStdString(text));
}

void QtHost::status(const std::string& text) {
    if (statusLine) {
        statusLine(text);
    }
}

void QtHost::openDocument(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void QtHost::terminate() {
    terminating_ = true;
    QCoreApplication::exit(0);
}

bool QtHost::loadImage(const std::string& path, Image& out) {
    return loadImageFile(path, out);
}

std::string QtHost::toDisplay(std::string_view sjis) const {
    return cp932ToUtf8(sjis);
}

} // namespace evo
