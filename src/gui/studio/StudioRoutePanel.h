#pragma once

#include <QWidget>

#include <vector>

#include "studio/RouteEntry.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace evo {

class RouteDocument;

// What the timeline does not show of a route: its single-value settings ([LineName],
// [StartPos], [StartTime]...) with their units, checked as typed, and the lists of files
// (route sounds, calling voices, board pictures) with add and delete. A setting whose edit is
// finished with a good new value, and the list commands, are reported for the window to make
// the undoable edits.
class StudioRoutePanel : public QWidget {
    Q_OBJECT
public:
    explicit StudioRoutePanel(QWidget* parent = nullptr);

    // Shows the route as it stands (after every change).
    void showRoute(const RouteDocument& doc);
    // Shows no route (the one shown is gone).
    void clear();
    // The list shown under "Files", and its selected entry (-1: none).
    RouteList fileList() const;
    int selectedEntry() const;
    void selectEntry(int index);

    QLineEdit* settingEditor(RouteSetting setting) const {
        return settings_[static_cast<std::size_t>(setting)];
    }
    QLabel* problem() const { return problem_; }

Q_SIGNALS:
    void settingEdited(RouteSetting setting, const std::string& value);
    void entrySelected(RouteList list, int index);
    void addRequested(RouteList list);
    void deleteRequested(RouteList list, int index);

private:
    void typed(RouteSetting setting);
    void finished(RouteSetting setting);
    std::string valueOf(RouteSetting setting) const;

    std::vector<QLineEdit*> settings_;
    std::vector<QLabel*> hints_;
    std::vector<std::string> shown_; // each setting's value line as the route has it
    QLabel* problem_ = nullptr;
    QComboBox* lists_ = nullptr;
    QListWidget* entries_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    const RouteDocument* doc_ = nullptr;
};

} // namespace evo
