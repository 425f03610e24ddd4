#include "gui/QtHost.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include "gui/ImageFile.h"
#include "i18n/ProgramTexts.h"
#include "media/TextCodec.h"

namespace evo {

// A box stands over the window the user works in: the modal driving window while one is
// shown, else the owner.
QWidget* QtHost::boxParent() const {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        return modal;
    }
    return owner;
}

void QtHost::errorBox(const std::string& text) {
    QMessageBox::critical(boxParent(), QApplication::applicationName(),
                          QString::fromStdString(texts ? texts->shownError(text) : text));
}

void QtHost::messageBox(const std::string& text) {
    QMessageBox::information(boxParent(), QApplication::applicationName(),
                             QString::fromStdString(texts ? texts->shownError(text) : text));
}

void QtHost::status(const std::string& text) {
    if (statusLine) {
        statusLine(text);
    }
}

void QtHost::notice(const std::string& text) {
    if (noticeLine) {
        noticeLine(text);
    }
}

std::string QtHost::localized(const char* english) const {
    return QCoreApplication::translate(CoreTextContext, english).toStdString();
}

QtHost::QtHost() = default;

QtHost::~QtHost() = default;

// The document opens in a window of the program's own, so it shows also where the desktop
// has no browser. A file that cannot be read is named in a box.
void QtHost::openDocument(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isReadable()) {
        errorBox(QCoreApplication::translate("evo::TitleWindow", "The file %1 cannot be opened")
                     .arg(file)
                     .toStdString());
        return;
    }
    if (!document_) {
        document_ = std::make_unique<QTextBrowser>();
        document_->setObjectName(QStringLiteral("Document"));
        document_->setOpenExternalLinks(true);
        document_->resize(720, 560);
        // Esc closes it, as it closes the program's other windows of this kind.
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), document_.get());
        QObject::connect(close, &QShortcut::activated, document_.get(), &QWidget::close);
    }
    document_->setSource(QUrl::fromLocalFile(file));
    const QString title = document_->documentTitle();
    document_->setWindowTitle(title.isEmpty() ? QFileInfo(file).fileName() : title);
    document_->show();
    document_->raise();
    document_->activateWindow();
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
