/*
 * Implements the value display and the help window that accompany the driving window. Both take
 * what they show from the program state, pass key presses on to `keyTarget`, and on closing clear
 * their visibility flag and record the closing as a drive input under ps.lock. The value display
 * copies its model under the lock and paints from the copy, while the help window fills its tabs
 * when made and again through loadHelp(). Each can also be built without a program state; the
 * value display then paints a default model and the help window has no scenario text loaded.
 */
#include "gui/driving/OtherWindows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>

#include <mutex>

#include "common/ProgramState.h"
#include "gui/CabFont.h"
#include "i18n/ProgramTexts.h"
#include "presentation/HelpText.h"
#include "presentation/KeyList.h"
#include "presentation/PadHelp.h"
#include "record/DriveRecorder.h"

namespace evo {

namespace {

constexpr int Form3Width = 604;
constexpr int Form3Height = 195;
constexpr int BarWidth = 300;
constexpr int BarHeight = 12;
constexpr int BarRange = 500000;

// A horizontal bar of range -500000 .. 500000, filled from its left end.
void paintBar(QPainter& p, int x, int y, int position) {
    p.fillRect(x, y, BarWidth, BarHeight, QColor(0xE6, 0xE6, 0xE6));
    p.setPen(QColor(0xBC, 0xBC, 0xBC));
    p.drawRect(x, y, BarWidth - 1, BarHeight - 1);
    // Scales the position to the 298 pixels inside the border: -500000 gives 0, 0 gives 500000 *
    // 298 / 1000000 = 149, and 500000 gives 298. The sum and product are formed in 64 bits so that
    // a large position cannot overflow an int.
    const long long filled =
        (static_cast<long long>(position) + BarRange) * (BarWidth - 2) / (2LL * BarRange);
    if (filled > 0) {
        p.fillRect(x + 1, y + 1, static_cast<int>(filled), BarHeight - 2, QColor(0x06, 0xB0, 0x25));
    }
}

void forwardKey(QWidget* target, QKeyEvent* event) {
    if (target != nullptr) {
        // A fresh event is sent because the original still belongs to Qt's current delivery; the
        // target accepting or ignoring the copy does not alter it. sendEvent() returns after
        // delivery, so a copy on the stack is enough. Without a target the key is dropped.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                       event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QCoreApplication::sendEvent(target, &copy);
    }
}

} // namespace

// Columns are caption, caption x, model member, the value's design x and y, and design text. The y
// is the top of the text and serves for caption and value alike. The design text is never painted;
// paintEvent() only measures it to find the right edge.
const ValueDisplayRow Rows[] = {
    {"Speed", 8, &ValueDisplayModel::Label1, 144, 16, "0 km/h"},
    {"Accelaration", 8, &ValueDisplayModel::Label6, 144, 32, "0 km/h/s"},
    {"Slope", 8, &ValueDisplayModel::Label27, 144, 56, "0 Permil"},
    {"Wheel statement", 8, &ValueDisplayModel::Label23, 152, 79, "Normal"},
    {"Power", 8, &ValueDisplayModel::Label7, 152, 96, "0 N"},
    {"Resistance", 8, &ValueDisplayModel::Label25, 152, 112, "0 N"},
    {"Adhesive coefficient", 8, &ValueDisplayModel::Label8, 168, 128, "0"},
    {"Adhesive limit(P)", 8, &ValueDisplayModel::Label9, 152, 144, "0 N"},
    {"Adhesive limit(B)", 8, &ValueDisplayModel::Label20, 152, 160, "0 N"},
    {"BC Pressure", 256, &ValueDisplayModel::Label2, 360, 16, "0 kPa"},
    {"SAP Pressure", 256, &ValueDisplayModel::Label3, 360, 32, "0 kPa"},
    {"ER Pressure", 256, &ValueDisplayModel::Label4, 360, 48, "0 kPa"},
    {"MR Pressure", 256, &ValueDisplayModel::Label5, 360, 64, "0 kPa"},
    {"Frame", 456, &ValueDisplayModel::Label30, 528, 16, "0"},
    {"Projected", 456, &ValueDisplayModel::Label31, 528, 32, "0 km/h"},
    {"Remain", 456, &ValueDisplayModel::Label33, 528, 48, "0"},
};

std::span<const ValueDisplayRow> valueDisplayRows() {
    // The span points at the static table, so it stays valid for the whole run.
    return Rows;
}

QFont valueDisplayFont() {
    return cabFont(12);
}

// One string drawn from the bars' left edge; the runs of spaces spread the three words along the
// bar, so changing the font or the spacing shifts them.
const char* const ValueDisplayLegend = "Brake               0               Power";

TForm3Window::TForm3Window(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(tr("Value Display"));
    setFixedSize(Form3Width, Form3Height);
    setFont(valueDisplayFont());
}

TForm3Window::TForm3Window(ProgramState& ps, QWidget* parent) : TForm3Window(parent) {
    ps_ = &ps;
}

void TForm3Window::refreshValues() {
    if (ps_ != nullptr) {
        QString caption;
        {
            std::lock_guard<std::mutex> guard(ps_->lock);
            // Only the copy is made under the lock; the title is set after its release, and only
            // when it changed.
            caption = QString::fromStdString(ps_->presentation.form3.caption);
        }
        if (caption != windowTitle()) {
            setWindowTitle(caption);
        }
    }
    // Only schedules a repaint; the values themselves are fetched in paintEvent().
    update();
}

void TForm3Window::paintEvent(QPaintEvent*) {
    ValueDisplayModel values;
    if (ps_ != nullptr) {
        std::lock_guard<std::mutex> guard(ps_->lock);
        // The whole model is copied so that the rows and bars come from one moment and the
        // painting does not hold up the steps.
        values = ps_->presentation.form3;
    }
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setFont(font());
    p.setPen(Qt::black);
    const QFontMetrics metrics(font());
    const int ascent = metrics.ascent();
    for (const ValueDisplayRow& row : Rows) {
        // drawText() places the baseline, so the ascent is added to turn the table's top position
        // into one.
        p.drawText(row.captionX, row.y + ascent, QString::fromLatin1(row.caption));
        const QString text = QString::fromStdString(values.*row.value);
        // Right-aligns the value where the design text would have ended. For the speed row, at 6
        // px per glyph, "0 km/h" ends at 144 + 36 = 180, so "120 km/h", 48 px wide, starts at 132.
        const int right = row.x + metrics.horizontalAdvance(QString::fromLatin1(row.designText));
        p.drawText(right - metrics.horizontalAdvance(text), row.y + ascent, text);
    }
    p.drawText(248, 96 + ascent, QString::fromLatin1(ValueDisplayLegend));
    paintBar(p, 248, 114, values.ProgressBar1);
    paintBar(p, 248, 146, values.ProgressBar2);
    paintBar(p, 248, 162, values.ProgressBar3);
}

void TForm3Window::keyPressEvent(QKeyEvent* event) {
    forwardKey(keyTarget, event);
}

void TForm3Window::closeEvent(QCloseEvent* event) {
    if (ps_ != nullptr) {
        // The flag and the recorded input change under one lock, so no step sees one without the
        // other.
        std::lock_guard<std::mutex> guard(ps_->lock);
        ps_->presentation.valueDisplayVisible = false;
        recordInput(*ps_, DriveInput{DriveInput::Kind::HideValues});
    }
    event->accept();
}

namespace {

QString core(const std::string& english) {
    // Escaping comes after translating, so characters such as "<" in a translated text show as
    // themselves and are not read as markup.
    return QCoreApplication::translate(CoreTextContext, english.c_str()).toHtmlEscaped();
}

} // namespace

// The key list of the help window: each handle mode's keys, then the game controllers.
QString keyListHtml() {
    QString html;
    for (const KeyList& list : keyLists()) {
        html += QStringLiteral("<p><b>%1</b></p>").arg(core(list.title));
        for (const KeyHelpLine& line : list.lines) {
            html += QStringLiteral("<div><b>%1</b>&nbsp;&nbsp;%2</div>")
                        .arg(core(line.keys), core(line.action));
        }
    }
    // The controller lines go into a pre block, which keeps their spacing and the line breaks
    // added below.
    html += QStringLiteral("<p><b>%1</b></p><pre>")
                .arg(QCoreApplication::translate(CoreTextContext, "Game controllers"));
    for (const std::string& line : padHelpLines()) {
        html += core(line) + QStringLiteral("\n");
    }
    return html + QStringLiteral("</pre>");
}

TForm4Window::TForm4Window(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(tr("Help"));
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setFixedSize(227, 331);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("HelpTabs"));
    tabs_->setDocumentMode(true);
    tabs_->setGeometry(0, 0, 227, 331);
    // Neither the tabs nor their bar takes the focus, so key presses are not used up for switching
    // tabs.
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
    // Made without a parent; addTab() hands it to the tab widget, which this window owns. The same
    // goes for the key list.
    Memo1_ = new QPlainTextEdit;
    Memo1_->setObjectName(QStringLiteral("Memo1"));
    Memo1_->setReadOnly(true);
    Memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1_->setFont(cabFont(16));
    // The filter lets this window see the memo's key presses before the memo handles them.
    Memo1_->installEventFilter(this);
    tabs_->addTab(Memo1_, tr("Scenario"));
    keys_ = new QTextBrowser;
    keys_->setObjectName(QStringLiteral("KeyList"));
    keys_->installEventFilter(this);
    // The HTML is built once, in the language installed at this moment; loadHelp() does not build
    // it again.
    keys_->setHtml(keyListHtml());
    tabs_->addTab(keys_, tr("Keys"));
}

TForm4Window::TForm4Window(ProgramState& ps, QWidget* parent) : TForm4Window(parent) {
    ps_ = &ps;
    // Needs the tabs and the memo, which the delegated constructor has already made.
    loadHelp();
}

void TForm4Window::loadHelp() {
    if (ps_ == nullptr) {
        return;
    }
    const HelpText help = readHelpText(*ps_);
    const bool found = help.found;
    // Lines are appended below, so without clearing, a second load would follow the old text.
    Memo1_->clear();
    setWindowTitle(QString::fromStdString(help.caption));
    for (const std::string& line : help.lines) {
        Memo1_->appendPlainText(QString::fromStdString(line));
    }
    // Brings the view back to the first line after the appending.
    Memo1_->moveCursor(QTextCursor::Start);
    // The scenario's own help when it has one, else the program's key list alone.
    tabs_->setTabVisible(0, found);
    // The indices follow the addTab() order in the constructor: 0 is the scenario text, 1 the key
    // list.
    tabs_->setCurrentIndex(found ? 0 : 1);
}

// The memo's keys go to the driving window and nowhere else.
bool TForm4Window::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Memo1_ || watched == keys_) && event->type() == QEvent::KeyPress) {
        forwardKey(keyTarget, static_cast<QKeyEvent*>(event));
        // Returning true ends the delivery here, so the text widgets do not scroll or search on
        // keys meant for driving. Events other than key presses take the normal way.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm4Window::keyPressEvent(QKeyEvent* event) {
    // Covers key presses that arrive at the window itself and so do not pass through the event
    // filter.
    forwardKey(keyTarget, event);
}

void TForm4Window::closeEvent(QCloseEvent* event) {
    if (ps_ != nullptr) {
        std::lock_guard<std::mutex> guard(ps_->lock);
        ps_->presentation.helpVisible = false;
        recordInput(*ps_, DriveInput{DriveInput::Kind::HideHelp});
    }
    event->accept();
}

} // namespace evo
