#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Host.h"

class QTextBrowser;
class QWidget;

namespace evo {

class ProgramTexts;

// The window program's Host: Qt message boxes, the title window's status line, the desktop's
// own document window, Qt's image reader and the CP932 converter.
class QtHost : public Host {
public:
    QtHost();
    ~QtHost() override;

    // The status line is the title window's label1; it is set once that window exists.
    std::function<void(const std::string&)> statusLine;
    // Where notes go (the driving window being prepared or shown); unset, they are dropped.
    std::function<void(const std::string&)> noticeLine;
    // The window that owns the boxes (may be null).
    QWidget* owner = nullptr;
    // The program's translations: the data readers' errors in the user's language (may be null).
    const ProgramTexts* texts = nullptr;

    void errorBox(const std::string& text) override;
    void messageBox(const std::string& text) override;
    void status(const std::string& text) override;
    void notice(const std::string& text) override;
    void openDocument(const std::string& path) override;
    void terminate() override;
    bool loadImage(const std::string& path, Image& out) override;
    std::string toDisplay(std::string_view sjis) const override;
    // The core's texts through the application's translators (context "Core").
    std::string localized(const char* english) const override;

    // True once terminate() was called: the program is ending.
    bool terminating() const { return terminating_; }

private:
    QWidget* boxParent() const;

    bool terminating_ = false;
    std::unique_ptr<QTextBrowser> document_; // the window that shows readme.html
};

} // namespace evo
