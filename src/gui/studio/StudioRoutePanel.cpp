/*
 * Shows a route's settings as text fields and its lists of files, and turns what the user does
 * there into signals without changing the document itself. showRoute fills the panel and keeps a
 * pointer to the document, which must therefore stay alive until the next showRoute or clear.
 * Typing is checked at once, but a setting is announced only when its field is left with a valid,
 * changed value; the owner then makes the edit and calls showRoute again. Text is CP932 in the
 * document and UTF-8 in the fields, and is converted on the way in and out.
 */
#include "gui/studio/StudioRoutePanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "media/TextCodec.h"
#include "studio/RouteDocument.h"

namespace evo {

namespace {

// The lists of files that the panel offers, in the route file's order.
constexpr RouteList FileLists[] = {RouteList::AnnounceSound,  RouteList::KankoSound1,
                                   RouteList::KankoSound2,    RouteList::SignImageList,
                                   RouteList::OtherImageList, RouteList::SignalImageList};

// Each setting's unit as the file holds it.
const char* unitOf(RouteSetting s) {
    switch (s) {
    case RouteSetting::StartPos:
        return "frame";
    case RouteSetting::FrameRate:
        return "frames/s";
    case RouteSetting::StartTime:
        return "ticks";
    case RouteSetting::Speed_YY:
    case RouteSetting::Speed_Y:
    case RouteSetting::Speed_YG:
    case RouteSetting::Speed_G:
        return "km/h";
    case RouteSetting::Pre_Time:
        return "s";
    // The other settings get a blank label, which still takes up its width beside the field.
    default:
        return "";
    }
}

// Writes a time in ticks of 1/30 s as a clock: 972930 ticks are 32431 whole seconds, shown as "=
// 09:00:31". Part of a second is dropped, and hours run on past 24. Text that is no number, or a
// negative one, gives an empty string.
QString clockOfTicks(const std::string& value) {
    bool ok = false;
    const long long ticks = QString::fromStdString(value).trimmed().toLongLong(&ok);
    if (!ok || ticks < 0) {
        return {};
    }
    const long long seconds = ticks / 30;
    return QStringLiteral("= %1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The text of one row, by the kind of entry: a file name, or a voice's text with its file. Another
// kind falls back to the list's name.
QString entryText(RouteList list, const RouteEntry& e) {
    if (const auto* file = std::get_if<std::string>(&e)) {
        return QString::fromStdString(cp932ToUtf8(*file));
    }
    if (const auto* voice = std::get_if<Kanko>(&e)) {
        return QString::fromStdString(cp932ToUtf8(voice->Text) + " — " + cp932ToUtf8(voice->File));
    }
    return QString::fromStdString(std::string(routeListName(list)));
}

} // namespace

StudioRoutePanel::StudioRoutePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RoutePanel"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);
    // Rows are made in the order of the RouteSetting values, so that settings_, hints_ and shown_
    // can be indexed by the setting itself.
    for (int i = 0; i < RouteSettingCount; ++i) {
        const auto setting = static_cast<RouteSetting>(i);
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(this);
        const QString key = QString::fromStdString(std::string(routeSettingKey(setting)));
        // Drops the first and last character of the key, its brackets: "[Path]" gives
        // "Setting_Path".
        edit->setObjectName(QStringLiteral("Setting_%1").arg(key.mid(1, key.size() - 2)));
        row->addWidget(edit, 1);
        auto* hint = new QLabel(QString::fromUtf8(unitOf(setting)), this);
        // Room for the clock text is kept in each row, so the fields line up and do not shift when
        // the start time's hint changes.
        hint->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("= 00:00:00")));
        row->addWidget(hint);
        form->addRow(key, row);
        settings_.push_back(edit);
        hints_.push_back(hint);
        // textEdited comes from the user's typing and not from setText, so filling the fields in
        // showRoute does not run the check.
        connect(edit, &QLineEdit::textEdited, this, [this, setting] { typed(setting); });
        connect(edit, &QLineEdit::editingFinished, this, [this, setting] { finished(setting); });
    }
    shown_.resize(RouteSettingCount);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("SettingProblem"));
    problem_->setWordWrap(true);
    QPalette warn = problem_->palette();
    warn.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    problem_->setPalette(warn);
    column->addWidget(problem_);

    lists_ = new QComboBox(this);
    lists_->setObjectName(QStringLiteral("FileLists"));
    for (RouteList list : FileLists) {
        // The list's number travels with the item, and fileList reads it back from there, so the
        // order of the box is free to differ from the enum's.
        lists_->addItem(QString::fromStdString(std::string(routeListKey(list))),
                        static_cast<int>(list));
    }
    column->addWidget(lists_);
    entries_ = new QListWidget(this);
    entries_->setObjectName(QStringLiteral("FileEntries"));
    column->addWidget(entries_, 1);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(tr("Add"), this);
    add_->setObjectName(QStringLiteral("AddFileEntry"));
    remove_ = new QPushButton(tr("Delete"), this);
    remove_->setObjectName(QStringLiteral("DeleteFileEntry"));
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Connected after the box is filled, since adding the first item already changes the current
    // index. Later a change of list refills the entries from the document last shown.
    connect(lists_, &QComboBox::currentIndexChanged, this, [this] {
        if (doc_) {
            showRoute(*doc_);
        }
    });
    connect(entries_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that nothing is selected: deleting is switched off and no entry is
        // announced.
        remove_->setEnabled(row >= 0);
        if (row >= 0) {
            Q_EMIT entrySelected(fileList(), row);
        }
    });
    connect(add_, &QPushButton::clicked, this, [this] { Q_EMIT addRequested(fileList()); });
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (selectedEntry() >= 0) {
            Q_EMIT deleteRequested(fileList(), selectedEntry());
        }
    });
    setEnabled(false);
}

RouteList StudioRoutePanel::fileList() const {
    return static_cast<RouteList>(lists_->currentData().toInt());
}

int StudioRoutePanel::selectedEntry() const {
    return entries_->currentRow();
}

// Marking a different row raises currentRowChanged, so this also emits entrySelected.
void StudioRoutePanel::selectEntry(int index) {
    entries_->setCurrentRow(index);
}

void StudioRoutePanel::showRoute(const RouteDocument& doc) {
    doc_ = &doc;
    setEnabled(true);
    for (int i = 0; i < RouteSettingCount; ++i) {
        const auto setting = static_cast<RouteSetting>(i);
        const std::string value = doc.setting(setting).value_or("");
        QLineEdit* edit = settings_[static_cast<std::size_t>(i)];
        // Updated even when the field below keeps the user's text, so that finished compares with
        // the document's present value.
        shown_[static_cast<std::size_t>(i)] = value;
        // A field the user is typing in keeps its text; a refresh caused by an edit elsewhere
        // would otherwise wipe out a half-typed value.
        if (!(edit->hasFocus() && edit->isModified())) {
            edit->setText(
                QString::fromStdString(isIntegerSetting(setting) ? value : cp932ToUtf8(value)));
            edit->setModified(false);
            edit->setStyleSheet({});
        }
        if (setting == RouteSetting::StartTime) {
            hints_[static_cast<std::size_t>(i)]->setText(clockOfTicks(value));
        }
    }
    // Read before the list is cleared, which loses the current row.
    const int row = entries_->currentRow();
    {
        // Refilling moves the current row, and without the blocker each move would emit
        // entrySelected and change the window's selection.
        const QSignalBlocker quiet(entries_);
        entries_->clear();
        for (const RouteEntry& e : doc.entries(fileList())) {
            entries_->addItem(entryText(fileList(), e));
        }
        // Keeps the row, or takes the last one when the list became shorter: row 4 of 5 becomes
        // row 3 of 4. An empty list gives -1, no selection.
        entries_->setCurrentRow(std::min(row, entries_->count() - 1));
    }
    // Done by hand because the blocked signal did not reach the handler that normally does it.
    remove_->setEnabled(entries_->currentRow() >= 0);
}

void StudioRoutePanel::clear() {
    // With the pointer gone, a change in the list box no longer reads a document that may be
    // destroyed.
    doc_ = nullptr;
    for (QLineEdit* e : settings_) {
        e->clear();
        e->setModified(false);
    }
    const QSignalBlocker quiet(entries_);
    entries_->clear();
    problem_->clear();
    setEnabled(false);
}

// The field's text as the route file would hold it: integers as typed, other text converted to
// CP932.
std::string StudioRoutePanel::valueOf(RouteSetting setting) const {
    const QString text = settings_[static_cast<std::size_t>(setting)]->text();
    return isIntegerSetting(setting) ? text.toStdString() : utf8ToCp932(text.toStdString());
}

// Marks a bad value and gives the reason while the user types. Nothing is sent to the document
// from here.
void StudioRoutePanel::typed(RouteSetting setting) {
    const auto problem = settingProblem(setting, valueOf(setting));
    settings_[static_cast<std::size_t>(setting)]->setStyleSheet(
        problem ? QStringLiteral("QLineEdit { background: #ffd8d8; }") : QString());
    problem_->setText(problem ? QString::fromStdString(*problem) : QString());
}

void StudioRoutePanel::finished(RouteSetting setting) {
    QLineEdit* edit = settings_[static_cast<std::size_t>(setting)];
    // editingFinished also comes when the focus leaves an untouched field, which must not lead to
    // an edit.
    if (!edit->isModified()) {
        return;
    }
    const std::string value = valueOf(setting);
    // A bad value stays in the field, still marked as modified, so the user can correct it and no
    // signal is sent.
    if (const auto problem = settingProblem(setting, value)) {
        problem_->setText(QString::fromStdString(*problem));
        return;
    }
    // Cleared before the signal, because the edit it causes calls showRoute while this field may
    // still have the focus; a modified field would not take the document's value.
    edit->setModified(false);
    if (value != shown_[static_cast<std::size_t>(setting)]) {
        Q_EMIT settingEdited(setting, value);
    }
}

} // namespace evo
