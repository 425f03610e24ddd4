/*
 * Builds a form of line edits for one route entry and turns what is typed into a changed copy of
 * that entry. showEntry fills the form, or only refreshes its texts when the same entry is shown
 * again. Each keystroke goes through typed, which marks the field, and each finished edit through
 * finished, which emits entryEdited; both rely on parsed to build and check the candidate. The
 * held entry_ changes only in showEntry and showNothing, so an emitted edit becomes the held entry
 * once the entry is shown again.
 */
#include "gui/studio/StudioInspector.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/studio/StudioLanes.h"
#include "media/TextCodec.h"
#include "studio/EntryFields.h"

namespace evo {

namespace {

bool isText(FieldUnit unit) {
    return unit == FieldUnit::Text || unit == FieldUnit::FileName;
}

// What the field's editor shows: texts converted from the file's Shift-JIS bytes.
QString shownText(RouteList list, const RouteEntry& entry, int field) {
    const std::string text = fieldText(list, entry, field);
    const FieldUnit unit = entryFields(list)[static_cast<std::size_t>(field)].unit;
    return QString::fromStdString(isText(unit) ? cp932ToUtf8(text) : text);
}

} // namespace

StudioInspector::StudioInspector(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Inspector"));
    auto* column = new QVBoxLayout(this);
    title_ = new QLabel(this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    column->addWidget(title_);
    form_ = new QFormLayout;
    column->addLayout(form_);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("InspectorProblem"));
    problem_->setWordWrap(true);
    QPalette warn = problem_->palette();
    warn.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    problem_->setPalette(warn);
    column->addWidget(problem_);
    column->addStretch(1);
    showNothing();
}

void StudioInspector::showNothing() {
    // With no entry held, parsed gives up before it looks at the list or the editors.
    entry_.reset();
    index_ = -1;
    while (form_->rowCount() > 0) {
        form_->removeRow(0);
    }
    // removeRow deletes the row's widgets, so the pointers kept here would dangle.
    editors_.clear();
    title_->setText(QStringLiteral("Nothing selected. Click an entry in the timeline, or add "
                                   "one at the current frame (Edit ▸ Add)."));
    title_->setWordWrap(true);
    problem_->clear();
}

void StudioInspector::showEntry(RouteList list, int index, const RouteEntry& entry) {
    // The editors can be reused only for the same list and index, with one editor for each field
    // of the list.
    const bool same =
        entry_ && list == list_ && index == index_ &&
        static_cast<int>(editors_.size()) == static_cast<int>(entryFields(list).size());
    entry_ = entry;
    list_ = list;
    index_ = index;
    title_->setText(QStringLiteral("%1 %2")
                        .arg(QString::fromUtf8(std::string(routeListName(list)).c_str()))
                        .arg(index + 1));
    problem_->clear();
    if (same) {
        // The same entry changed (undo, a drag): the values only, leaving a field being typed.
        for (int f = 0; f < static_cast<int>(editors_.size()); ++f) {
            QLineEdit* e = editors_[static_cast<std::size_t>(f)];
            // Text is kept only when the field both has the focus and was changed by the user; a
            // field merely focused is refreshed. setText emits textChanged but not textEdited, so
            // a code's meaning follows while typed does not run.
            if (!e->hasFocus() || !e->isModified()) {
                e->setText(shownText(list, entry, f));
                e->setModified(false);
                e->setStyleSheet({});
            }
        }
        return;
    }
    while (form_->rowCount() > 0) {
        form_->removeRow(0);
    }
    editors_.clear();
    const auto fields = entryFields(list);
    for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
        const EntryField& field = fields[static_cast<std::size_t>(f)];
        auto* row = new QWidget(this);
        auto* rows = new QVBoxLayout(row);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        auto* line = new QHBoxLayout;
        rows->addLayout(line);
        auto* edit = new QLineEdit(row);
        edit->setObjectName(QStringLiteral("Field_%1").arg(QString::fromUtf8(field.name)));
        edit->setText(shownText(list, entry, f));
        line->addWidget(edit, 1);
        auto* unit = new QLabel(QString::fromUtf8(field.unitText), row);
        unit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("hh:mm:ss")));
        line->addWidget(unit);
        // A code's meaning in words under its number, following what is typed.
        QLabel* meaning = nullptr;
        // A list's field counts as a code when code 0 has a meaning; other fields get no label.
        if (!codeMeaning(list, f, 0).empty()) {
            meaning = new QLabel(row);
            meaning->setObjectName(QStringLiteral("Meaning_%1").arg(QString::fromUtf8(field.name)));
            meaning->setWordWrap(true);
            QPalette grey = meaning->palette();
            grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
            meaning->setPalette(grey);
            rows->addWidget(meaning);
            // Text that is not a whole number is treated like an unknown code: "3" looks up code
            // 3, while "3x" shows "(no such code)".
            auto showMeaning = [meaning, edit, list, f] {
                bool ok = false;
                const int v = edit->text().trimmed().toInt(&ok);
                const std::string words = ok ? codeMeaning(list, f, v) : std::string();
                meaning->setText(words.empty()
                                     ? tr("(no such code)")
                                     : QCoreApplication::translate("Core", words.c_str()));
            };
            // The editor got its text before the connection below exists, so the first meaning is
            // set by hand.
            showMeaning();
            connect(edit, &QLineEdit::textChanged, meaning, showMeaning);
        }
        form_->addRow(QString::fromUtf8(field.name), row);
        editors_.push_back(edit);
        connect(edit, &QLineEdit::textEdited, this, [this, f] { typed(f); });
        connect(edit, &QLineEdit::editingFinished, this, [this, f] { finished(f); });
    }
}

void StudioInspector::focusFirstField() {
    if (!editors_.empty()) {
        editors_.front()->setFocus(Qt::ShortcutFocusReason);
        editors_.front()->selectAll();
    }
}

// Sets one field on a copy of the held entry, so text still unfinished in other editors plays no
// part. On a refused value the message is filled in; with no entry held it stays untouched.
std::optional<RouteEntry> StudioInspector::parsed(int field, QString& message) const {
    if (!entry_) {
        return std::nullopt;
    }
    const FieldUnit unit = entryFields(list_)[static_cast<std::size_t>(field)].unit;
    const QString text = editors_[static_cast<std::size_t>(field)]->text();
    const std::string value = isText(unit) ? utf8ToCp932(text.toStdString()) : text.toStdString();
    RouteEntry entry = *entry_;
    if (const auto error = setFieldText(list_, entry, field, value)) {
        // The core's texts in the language shown, where they have a translation.
        message = QCoreApplication::translate("Core", error->c_str());
        return std::nullopt;
    }
    // The field was accepted by itself; now the entry is checked as a whole with the new value in
    // it.
    if (const auto error = entryProblem(list_, entry)) {
        message = QString::fromStdString(*error);
        return std::nullopt;
    }
    return entry;
}

// Only marks the field and explains the problem; nothing is emitted until the edit is finished.
void StudioInspector::typed(int field) {
    QString message;
    const bool good = parsed(field, message).has_value();
    editors_[static_cast<std::size_t>(field)]->setStyleSheet(
        good ? QString() : QStringLiteral("QLineEdit { background: #ffd8d8; }"));
    problem_->setText(good ? QString() : message);
}

void StudioInspector::finished(int field) {
    QLineEdit* edit = editors_[static_cast<std::size_t>(field)];
    // editingFinished comes on Enter and again when the focus leaves, so an edit already reported,
    // or a field never typed in, stops here.
    if (!edit->isModified()) {
        return;
    }
    QString message;
    const std::optional<RouteEntry> entry = parsed(field, message);
    if (!entry) {
        problem_->setText(message);
        return; // the bad value stays for the user to mend; the entry is unchanged
    }
    // Cleared before the signal, so that a receiver calling showEntry for this entry can refresh
    // the field even while it has the focus.
    edit->setModified(false);
    if (!sameEntry(*entry, *entry_)) {
        Q_EMIT entryEdited(list_, index_, *entry);
    } else {
        // The typed text gives the same entry, so the field returns to its usual spelling and
        // nothing is reported.
        edit->setText(shownText(list_, *entry_, field));
    }
}

} // namespace evo
