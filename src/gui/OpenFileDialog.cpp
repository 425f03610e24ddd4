/*
 * Runs a modal dialog for one existing file and returns its path, enlarging Qt's own version so
 * that its columns can be read. The sizing must come before exec(), which blocks until the user is
 * done.
 */
#include "gui/OpenFileDialog.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace evo {

QString chooseFileToOpen(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) {
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog has a list of details; a native one has no such child.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // A stretching last section would override the ResizeToContents mode set on that column
        // below.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
        const QFontMetrics metrics(dialog.font());
        // Never below the size hint; with characters 8 pixels wide the least width is 130 * 8 =
        // 1040.
        dialog.resize(std::max(dialog.sizeHint().width(), metrics.averageCharWidth() * 130),
                      std::max(dialog.sizeHint().height(), metrics.height() * 28));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace evo
