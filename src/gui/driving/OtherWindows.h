#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <span>
#include <string>

#include "presentation/PresentationState.h"

class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;

namespace evo {

// One row of the value display: a caption and its right-aligned value label.
struct ValueDisplayRow {
    const char* caption; // the row caption, at captionX
    int captionX;
    std::string ValueDisplayModel::*value;
    int x, y;               // the value label's design place
    const char* designText; // its right edge stays where the design text ended
};

// The value display's rows top to bottom, its font (half-width glyphs of 6 px, so that every
// caption ends before its value at the design places) and the bars' legend.
std::span<const ValueDisplayRow> valueDisplayRows();
QFont valueDisplayFont();
extern const char* const ValueDisplayLegend;

struct ProgramState;

// The value display window TForm3 ("Value Display", 604 x 195), created hidden at start-up.
// It paints the value display model of ps.presentation; keys typed into it go to the driving
// window (`keyTarget`). Closing it only hides it.
class TForm3Window : public QWidget {
    Q_OBJECT
public:
    explicit TForm3Window(QWidget* parent = nullptr);
    explicit TForm3Window(ProgramState& ps, QWidget* parent = nullptr);

    // The driving window that receives the keys; none before the first drive.
    QPointer<QWidget> keyTarget;

    // Repaints with the values of the last slow step and takes the model's caption.
    void refreshValues();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ProgramState* ps_ = nullptr;
};

// The help window TForm4 (227 x 331): a tab with a read-only memo of "operation.txt", whose
// first line is the caption, and a tab with the program's own key list in the user's language
// (built from the tables the keys act by). Without "operation.txt" only the key list shows.
// Keys typed into it go to the driving window. Closing it only hides it.
// The help window's key list (HTML), in the language of the installed translators.
QString keyListHtml();

class TForm4Window : public QWidget {
    Q_OBJECT
public:
    explicit TForm4Window(QWidget* parent = nullptr);
    // Reads "operation.txt" from ps.dataDir; a missing file goes to the error box.
    explicit TForm4Window(ProgramState& ps, QWidget* parent = nullptr);
    // Reads "operation.txt" again (another scenario folder was opened).
    void loadHelp();

    QPointer<QWidget> keyTarget;
    QPlainTextEdit* memo() const { return Memo1_; }
    QTabWidget* tabs() const { return tabs_; }
    QTextBrowser* keyList() const { return keys_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ProgramState* ps_ = nullptr;
    QPlainTextEdit* Memo1_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTextBrowser* keys_ = nullptr;
};

} // namespace evo
