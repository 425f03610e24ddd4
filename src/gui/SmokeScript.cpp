/*
 * Feeds a text script into the running program, one line per turn of the event loop, by calling
 * the windows' own handlers and sending them key events. The constructor loads the lines and
 * starts the chain; step() takes the next line, schedules its successor and hands the line to
 * run(), which passes controller lines on to pad(). An event filter on the application closes
 * message boxes meanwhile. Everything happens on the window thread, and progress goes to stderr.
 */
#include "gui/SmokeScript.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

#include "common/ProgramState.h"
#include "devices/SdlPads.h"
#include "gui/PictureButton.h"
#include "gui/driving/DrivingWindow.h"
#include "gui/title/TitleWindow.h"
#include "platform/OutputFile.h"

namespace evo {

namespace {

// Closes the message box now shown, after printing its text.
void dismissBoxes() {
    // The cast gives null when no modal widget is active or it is another kind of dialog, so a
    // late call does nothing.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        box && box->isVisible()) {
        std::fprintf(stderr, "smoke: box: %s\n", box->text().toUtf8().constData());
        box->done(0);
    }
}

} // namespace

SmokeScript::SmokeScript(TitleWindow& title) : QObject(&title), title_(title) {
    const QByteArray path = qgetenv("EVO_SMOKE_SCRIPT");
    // Unset or empty, the variable leaves the object idle: no filter, no timer.
    if (path.isEmpty()) {
        return;
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "smoke: cannot read %s\n", path.constData());
        return;
    }
    lines_ = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // A box is closed as soon as it shows, from its own modal loop; no timer runs meanwhile,
    // so that the driver adds nothing to the program's CPU figures.
    qApp->installEventFilter(this);
    QTimer::singleShot(0, this, &SmokeScript::step);
}

// Defined here, where SdlVirtualPad is a complete type, as destroying the unique_ptrs in pads_
// requires.
SmokeScript::~SmokeScript() = default;

bool SmokeScript::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched) != nullptr) {
        // The filter runs before the box has handled its own Show event, so the closing is put off
        // to the next turn of the loop.
        QTimer::singleShot(0, this, dismissBoxes);
    }
    return QObject::eventFilter(watched, event);
}

void SmokeScript::pad(const QStringList& w) {
    // value() returns an empty string for a missing word, so a short line reads nothing out of
    // range.
    const QString op = w.value(1);
    if (op == "add") {
        // The ids are hexadecimal: "00ff:0010" gives 255 and 16.
        const QStringList ids = w.value(2).split(':');
        const QString name = w.mid(3).join(' ');
        pads_.push_back(std::make_unique<SdlVirtualPad>(
            static_cast<std::uint16_t>(ids.value(0).toUInt(nullptr, 16)),
            static_cast<std::uint16_t>(ids.value(1).toUInt(nullptr, 16)),
            (name.isEmpty() ? w.value(2) : name).toStdString(), 6, 15, 1, true));
        return;
    }
    if (pads_.empty()) {
        return;
    }
    SdlVirtualPad& p = *pads_.back();
    const int n = w.value(2).toInt();
    if (op == "axis") {
        p.setAxis(n, w.value(3).toInt());
    } else if (op == "button") {
        p.setButton(n, w.value(3) == "down");
    } else if (op == "hat") {
        p.setHat(n, w.value(3).toInt());
    } else if (op == "remove") {
        pads_.pop_back();
    }
}

// Schedules the next line before running this one: a train choice does not return until its
// driving window closes, and the lines after it run meanwhile.
void SmokeScript::step() {
    if (next_ >= lines_.size()) {
        return;
    }
    // next_ moves on before the line runs, because step() is entered again while a train choice is
    // still inside run().
    const QString line = lines_[next_++].trimmed();
    int delay = 0;
    // "wait 500" only delays the next step by 500 ms and is not printed; "wait 0" goes to run(),
    // which prints it and matches no command.
    if (line.startsWith("wait ")) {
        delay = line.mid(5).toInt();
    }
    QTimer::singleShot(delay, this, &SmokeScript::step);
    if (delay == 0) {
        run(line);
    }
}

void SmokeScript::run(const QString& line) {
    std::fprintf(stderr, "smoke: %s\n", line.toUtf8().constData());
    const QString arg = line.section(' ', 1);
    // Null while there is no driving window; the commands that need one then match no branch and
    // are merely printed.
    DrivingWindow* form1 = title_.drivingWindow();
    if (line == "movie") {
        title_.Panel1Click();
    } else if (line.startsWith("train ")) {
        (arg == "701" ? title_.Train2() : title_.Train1())->click();
    } else if (line == "start" && form1) {
        form1->start1Click();
    } else if (line.startsWith("key ") && form1) {
        for (QChar c : arg) {
            // Key code 0 with only text: the window's check for the P key compares codes, so a
            // typed "p" does not pause the drive.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form1, &press);
        }
    } else if (line.startsWith("fkey ") && form1) {
        // A function key, "fkey 1" to "fkey 12", with "shift" after it held down.
        const int n = arg.section(' ', 0, 0).toInt();
        const bool shift = arg.section(' ', 1, 1) == "shift";
        if (n >= 1 && n <= 12) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1 + (n - 1),
                            shift ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::sendEvent(form1, &press);
        }
    } else if (line.startsWith("screenshot ") && form1) {
        QByteArray png;
        QBuffer buffer(&png);
        std::string why;
        // Each part runs only if the one before succeeded, so no file is written from a failed PNG
        // encoding.
        const bool saved = buffer.open(QIODevice::WriteOnly) &&
                           form1->canvas()->grab().save(&buffer, "PNG") &&
                           writeWholeFile(QFile::encodeName(arg).toStdString(),
                                          std::string_view(png.constData(), png.size()), why);
        std::fprintf(stderr, "smoke: screenshot %s\n", saved ? "saved" : "failed");
    } else if (line.startsWith("pad ")) {
        pad(line.split(' ', Qt::SkipEmptyParts));
    } else if (line == "handle" && form1) {
        std::lock_guard<std::mutex> guard(form1->state().lock);
        std::fprintf(stderr, "smoke: handle %d %d\n", form1->state().train.PowerNotch,
                     form1->state().train.BrakeNotch);
    } else if (line == "close" && form1) {
        // The window's closeEvent emits closed, which ends the loop in showModal().
        form1->close();
    } else if (line == "folder") {
        std::fprintf(stderr, "smoke: folder %s\n", title_.scenarioFolder().c_str());
    } else if (line == "quit") {
        title_.Quit()->click();
    }
}

} // namespace evo
