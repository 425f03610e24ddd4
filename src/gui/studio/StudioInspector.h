#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "studio/RouteEntry.h"

class QLabel;
class QLineEdit;
class QFormLayout;

namespace evo {

// The inspector of the selected entry: every field of its record with its unit, checked as it
// is typed (a value the field cannot take is marked and explained at once). A field whose
// edit is finished (Enter, or leaving it) with a good new value is reported as the whole
// changed entry.
class StudioInspector : public QWidget {
    Q_OBJECT
public:
    explicit StudioInspector(QWidget* parent = nullptr);

    // Shows the entry `index` of `list` (or nothing).
    void showEntry(RouteList list, int index, const RouteEntry& entry);
    void showNothing();
    // Puts the keyboard in the first field, its text selected (nothing when no entry is shown).
    void focusFirstField();
    bool showing() const { return entry_.has_value(); }
    RouteList list() const { return list_; }
    int index() const { return index_; }

    // The field editors, in the record's order, and the line that explains a bad value.
    const std::vector<QLineEdit*>& editors() const { return editors_; }
    QLabel* problem() const { return problem_; }

Q_SIGNALS:
    void entryEdited(RouteList list, int index, const RouteEntry& entry);

private:
    // The entry with field `field` set from its editor, or the message why it cannot be.
    std::optional<RouteEntry> parsed(int field, QString& message) const;
    void typed(int field);
    void finished(int field);

    QLabel* title_ = nullptr;
    QFormLayout* form_ = nullptr;
    QLabel* problem_ = nullptr;
    std::vector<QLineEdit*> editors_;
    std::optional<RouteEntry> entry_;
    RouteList list_ = RouteList::Station;
    int index_ = -1;
};

} // namespace evo
