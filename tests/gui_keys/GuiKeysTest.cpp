/*
 * Sends synthetic key and wheel events to a driving window and checks the notch captions, the
 * visibility of two side windows and some train flags. SetUp writes the train and caption files,
 * fills in the shared program state and only then builds and shows the window. Events are
 * delivered synchronously, so a test can read the result straight after sending one. The z key
 * moves the handle only after start1Click(), whereas the wheel and the function keys are used
 * without it.
 */
#include <QKeyEvent>
#include <QWheelEvent>

#include "audio/SimulatedChannels.h"
#include "gui/GuiFixture.h"
#include "gui/driving/DrivingWindow.h"
#include "gui/driving/OtherWindows.h"

namespace evo {
namespace {

// Real key and wheel events sent to the driving window of a one-handle train with hold,
// [Power] 4 and [Brake] 8; the notch indicator's labels are read back from the window's form.
class GuiKeysTest : public GuiFixture {
protected:
    SimulatedChannels channels;
    // The window receives raw pointers to both forms, so they are declared before it and outlive
    // it.
    std::unique_ptr<TForm3Window> form3;
    std::unique_ptr<TForm4Window> form4;
    std::unique_ptr<DrivingWindow> window;

    bool withMovie() const override { return false; }

    void SetUp() override {
        GuiFixture::SetUp();
        // Each bracketed line is followed by its value or values. [Brake] 8 includes the emergency
        // notch: the tests meet B1 to B7 and then EB.
        overwrite("789_train.txt", {"[Handle]",
                                    "0",
                                    "[BrakeType]",
                                    "1",
                                    "[Brake]",
                                    "8",
                                    "[Power]",
                                    "4",
                                    "[Hold]",
                                    "1",
                                    "[PowerDelay]",
                                    "2",
                                    "[BrakeDelay]",
                                    "2",
                                    "[EBPress]",
                                    "440",
                                    "[HighAirPress]",
                                    "880",
                                    "[LowAirPress]",
                                    "780",
                                    "[Cars]",
                                    "4",
                                    "[Tons]",
                                    "160.0",
                                    "[V1]",
                                    "40",
                                    "[V2]",
                                    "70",
                                    "[MaxSpeed]",
                                    "100",
                                    "[Panel]",
                                    "image\\panel.bmp",
                                    "0",
                                    "240"});
        // [Neut] and [Neut2] are both N, so power and brake show the same caption at neutral;
        // [Neutral] differs, so a mix-up would show.
        overwrite("string.txt", {"[Forward]", "FWD", "[Reverse]", "REV", "[Neutral]", "NEU",
                                 "[Neut2]", "N", "[Neut]", "N", "[Hold2]", "HOLD", "[EB]", "EB"});
        // The prefix matches the 789_train.txt written above.
        ps->train.TrainPrefix = "789";
        ps->channels = &channels;
        form3 = std::make_unique<TForm3Window>();
        form4 = std::make_unique<TForm4Window>();
        window = std::make_unique<DrivingWindow>(*ps, host, form3.get(), form4.get());
        window->show();
    }

    void TearDown() override {
        // The window was built on the fixture's state and host, so it is closed and destroyed
        // before the base class tears down.
        window->close();
        window.reset();
        GuiFixture::TearDown();
    }

    void overwrite(const char* name, const std::vector<std::string>& lines) {
        // Binary mode keeps the explicit CR LF as written; a file of the same name is replaced.
        std::ofstream out(dir / name, std::ios::binary);
        for (const std::string& l : lines) {
            out << l << "\r\n";
        }
    }

    void key(int qtKey, const char* text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, QString::fromLatin1(text));
        // sendEvent runs the handler before it returns and does not take ownership, so the event
        // can live on the stack.
        QCoreApplication::sendEvent(window.get(), &press);
    }

    // One wheel notch: towards the user (negative angle) or away.
    void wheel(bool towardsUser) {
        const QPointF at(100, 100);
        // Qt counts wheel angles in eighths of a degree, so 120 is one notch of 15 degrees.
        QWheelEvent ev(at, window->mapToGlobal(at), QPoint(), QPoint(0, towardsUser ? -120 : 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &ev);
    }

    std::pair<std::string, std::string> labels() {
        // The captions are copied out under the state's lock. A std::mutex is not recursive, so a
        // caller must not already hold it.
        std::lock_guard<std::mutex> guard(ps->lock);
        return {ps->form1->PowerLabel.caption, ps->form1->BrakeLabel.caption};
    }
};

TEST_F(GuiKeysTest, WheelBeforeStartKeysAfter) {
    ASSERT_TRUE(ps->form1);
    EXPECT_EQ(labels(), std::make_pair(std::string("N"), std::string("EB")));

    key(Qt::Key_Z, "z"); // character keys wait for Start
    EXPECT_EQ(labels().second, "EB");
    // The wheel works before Start; towards the user is a step from EB towards power.
    wheel(true);
    EXPECT_EQ(labels().second, "B7");
    wheel(false);
    EXPECT_EQ(labels().second, "EB");

    window->start1Click();
    // Ten presses from EB: seven brake notches, then HOLD, neutral and P1. The brake must be fully
    // off before power comes on.
    const std::pair<std::string, std::string> walk[] = {
        {"N", "B7"}, {"N", "B6"}, {"N", "B5"},   {"N", "B4"}, {"N", "B3"},
        {"N", "B2"}, {"N", "B1"}, {"N", "HOLD"}, {"N", "N"},  {"P1", "N"},
    };
    for (const auto& expected : walk) {
        key(Qt::Key_Z, "z");
        EXPECT_EQ(labels(), expected);
    }
    // One press goes from P1 straight to EB, without passing the notches between.
    key(Qt::Key_0, "0");
    EXPECT_EQ(labels(), std::make_pair(std::string("N"), std::string("EB")));
}

TEST_F(GuiKeysTest, FunctionKeysReachTheWindows) {
    key(Qt::Key_F2, "");
    EXPECT_TRUE(form3->isVisible());
    key(Qt::Key_F3, "");
    EXPECT_TRUE(form4->isVisible());
    key(Qt::Key_F2, "");
    EXPECT_FALSE(form3->isVisible());

    key(Qt::Key_F1, "", Qt::ShiftModifier);
    // Locked only after the last key, so no event is handled while the test holds the mutex.
    std::lock_guard<std::mutex> guard(ps->lock);
    EXPECT_EQ(ps->train.AutoRun, 1);
    EXPECT_EQ(ps->train.TimetableShown, 1);
}

TEST_F(GuiKeysTest, ScrollLockSwapsTheNumericKeys) {
    window->start1Click();
    key(Qt::Key_ScrollLock, "");
    key(Qt::Key_2, "2"); // now a step towards power
    EXPECT_EQ(labels().second, "B7");
    key(Qt::Key_8, "8"); // now a step towards brake, which the keys take no further than B7
    EXPECT_EQ(labels().second, "B7");
    // Two more presses at the limit must not add up unseen: the single step back below has to give
    // B6 at once.
    key(Qt::Key_8, "8");
    key(Qt::Key_8, "8");
    EXPECT_EQ(labels().second, "B7");
    key(Qt::Key_2, "2");
    EXPECT_EQ(labels().second, "B6");
}

} // namespace
} // namespace evo
