/*
 * Drives the value display window and the help window as real Qt widgets and checks their
 * captions, sizes, texts, key forwarding, closing and painting. The fixture gives each test its
 * own ProgramState and an empty data folder. A test that wants scenario help calls writeHelp
 * before it constructs TForm4Window, because the window's content is checked right after
 * construction. Load errors are collected in host.errors, and pressed keys end up in a KeyProbe
 * that stands for the driving window.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBrowser>

#include <filesystem>
#include <fstream>

#include "common/ProgramState.h"
#include "gui/driving/OtherWindows.h"
#include "presentation/KeyList.h"
#include "presentation/PadHelp.h"
#include "support/TestHost.h"
#include "video/QtApp.h"
#include "video/TestAvi.h"

namespace evo {
namespace {

// Records the keys it receives, as the driving window would.
class KeyProbe : public QWidget {
public:
    struct Key {
        int key;
        QString text;
        Qt::KeyboardModifiers mods;
    };
    std::vector<Key> keys;

protected:
    // Copies the fields out, because the event object belongs to the sender. The base class is not
    // called, so the event stays accepted and does not travel on to a parent.
    void keyPressEvent(QKeyEvent* e) override {
        keys.push_back({e->key(), e->text(), e->modifiers()});
    }
};

struct SideWindows : ::testing::Test {
    TestHost host;
    ProgramState ps;
    std::filesystem::path dir;

    void SetUp() override {
        testqt::app();
        dir = std::filesystem::path(testavi::tempPath("side_windows"));
        // The tests of one process share this path, so an operation.txt from an earlier test must
        // go: the missing-file test relies on an empty folder.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ps.dataDir = dir.string();
        ps.host = &host;
    }
    void writeHelp(const std::string& bytes) {
        // Binary mode keeps the \r\n pairs and non-ASCII bytes exactly as given. The temporary
        // stream closes at the end of the statement, so the file is complete before a window reads
        // it.
        std::ofstream(dir / "operation.txt", std::ios::binary) << bytes;
    }
};

// The memo: the lines of "operation.txt" alone (the key list has a tab of its own).
std::string memoWith(const std::string& fileLines) {
    return fileLines;
}

TEST_F(SideWindows, HelpTextFirstLineIsTheCaption) {
    struct Case {
        const char* file;
        const char* caption;
        const char* memo;
    };
    // The third case shows the split: "Keys" becomes the caption, the inner empty line stays in
    // the memo, and the last line end adds no empty line. The fourth feeds Shift-JIS bytes and
    // expects UTF-8 text.
    const Case cases[] = {{"Keys\r\n", "Keys", ""},
                          {"Keys", "Keys", ""},
                          {"Keys\r\nz: power\r\n\r\n/: brake\r\n", "Keys", "z: power\n\n/: brake"},
                          {"\x91\x80\x8D\xEC\r\n\x97\x70\r\n", "操作", "用"}};
    for (const Case& c : cases) {
        writeHelp(c.file);
        TForm4Window form4(ps);
        EXPECT_EQ(form4.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(form4.memo()->toPlainText().toStdString(), memoWith(c.memo));
        EXPECT_TRUE(form4.memo()->isReadOnly());
        EXPECT_FALSE(form4.isVisible());
    }
    // One host serves all four cases, so this covers every window built in the loop.
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(SideWindows, MissingHelpFileIsReportedAndTheCaptionStays) {
    TForm4Window form4(ps);
    // ASSERT stops the test here on a wrong count, since errors[0] below needs an entry.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("ファイルが見つかりません"), std::string::npos);
    EXPECT_EQ(form4.windowTitle(), "Help");
    EXPECT_EQ(form4.memo()->toPlainText().toStdString(), memoWith(""));
    // Without the scenario's help the program's key list shows alone.
    EXPECT_FALSE(form4.tabs()->isTabVisible(0));
    EXPECT_EQ(form4.tabs()->currentWidget(), form4.keyList());
}

// The key list tab holds every line of the key tables and the game controllers' layouts, the
// scenario's help tab comes first when the scenario has one.
TEST_F(SideWindows, TheKeyListComesFromTheKeyTables) {
    writeHelp("Help\r\nline\r\n");
    TForm4Window form4(ps);
    EXPECT_TRUE(form4.tabs()->isTabVisible(0));
    EXPECT_EQ(form4.tabs()->currentWidget(), form4.memo());
    const std::string list = form4.keyList()->toPlainText().toStdString();
    for (const KeyList& keys : keyLists()) {
        // A substring search proves that the text is present, not its order or how often it
        // occurs.
        EXPECT_NE(list.find(keys.title), std::string::npos) << keys.title;
        for (const KeyHelpLine& line : keys.lines) {
            EXPECT_NE(list.find(line.keys), std::string::npos) << line.keys;
            EXPECT_NE(list.find(line.action), std::string::npos) << line.action;
        }
    }
    for (const std::string& line : padHelpLines()) {
        EXPECT_NE(list.find(line), std::string::npos) << line;
    }
}

TEST_F(SideWindows, SizesAndCaptions) {
    writeHelp("Help text\r\n");
    TForm3Window form3(ps);
    TForm4Window form4(ps);
    EXPECT_EQ(form3.windowTitle(), "Value Display");
    EXPECT_EQ(form3.size(), QSize(604, 195));
    EXPECT_EQ(form4.size(), QSize(227, 331));
    EXPECT_EQ(form4.tabs()->geometry(), QRect(0, 0, 227, 331));
}

TEST_F(SideWindows, KeysGoToTheDrivingWindow) {
    writeHelp("Help\r\nline\r\n");
    TForm3Window form3(ps);
    TForm4Window form4(ps);
    KeyProbe driving;
    form3.keyTarget = &driving;
    form4.keyTarget = &driving;

    QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
    // sendEvent delivers at once and takes no ownership, so events on the stack work and neither
    // window has to be shown or focused.
    QApplication::sendEvent(&form3, &z);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::ShiftModifier);
    // Sent to the memo, not to its window: a key must reach the target from the child widget as
    // well.
    QApplication::sendEvent(form4.memo(), &f2);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(form4.memo(), &a);

    ASSERT_EQ(driving.keys.size(), 3u);
    EXPECT_EQ(driving.keys[0].key, Qt::Key_Z);
    EXPECT_EQ(driving.keys[0].text, "z");
    EXPECT_EQ(driving.keys[1].key, Qt::Key_F2);
    EXPECT_EQ(driving.keys[1].mods, Qt::ShiftModifier);
    EXPECT_EQ(driving.keys[2].text, "a");
    // The read-only memo took nothing.
    EXPECT_EQ(form4.memo()->toPlainText().toStdString(), memoWith("line"));
}

TEST_F(SideWindows, ClosingHidesAndClearsTheShownFlag) {
    TForm3Window form3(ps);
    // Set by hand, so that the false at the end can only come from closing.
    ps.presentation.valueDisplayVisible = true;
    form3.show();
    form3.close();
    EXPECT_FALSE(form3.isVisible());
    EXPECT_FALSE(ps.presentation.valueDisplayVisible);
}

TEST_F(SideWindows, ValueDisplayPaintsTheModelsTexts) {
    TForm3Window form3(ps);
    // grab() renders a widget that was never shown, which gives a picture to compare with.
    const QImage before = form3.grab().toImage();
    ps.presentation.form3.Label1 = "123.4 km/h";
    ps.presentation.form3.ProgressBar1 = 400000;
    form3.refreshValues();
    const QImage after = form3.grab().toImage();
    // The speed's row and the first bar change; the pressure column does not.
    auto differs = [&](QRect r) {
        // QRect's bottom() and right() are the last pixels inside, hence <=: QRect(100, 16, 100,
        // 16) covers x 100 to 199 and y 16 to 31.
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(differs(QRect(100, 16, 100, 16)));
    EXPECT_TRUE(differs(QRect(400, 114, 150, 12)));
    EXPECT_FALSE(differs(QRect(256, 16, 200, 64)));
}

} // namespace
} // namespace evo
