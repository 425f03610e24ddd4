#pragma once

#include <string>
#include <string_view>

#include "platform/Image.h"

namespace evo {

// What the core asks of the program around it: boxes, the title window's status line,
// pictures, text conversion for display and the desktop. The Qt program, the headless runner
// and the tests each provide one.
class Host {
public:
    virtual ~Host() = default;

    // The application's standard error box with an error's text (and its "file:line" line).
    virtual void errorBox(const std::string& text) = 0;
    // A plain message box; returns when the user closed it.
    virtual void messageBox(const std::string& text) = 0;
    // The title window's status line `label1`, repainted at once.
    virtual void status(const std::string& text) = 0;
    // A note the user is told once, without a box: the driving window's status area in the
    // window program, a line on stderr in the headless runner.
    virtual void notice(const std::string& text) {}
    // Opens a document with the desktop's handler; the result is ignored.
    virtual void openDocument(const std::string& path) {}
    // Ends the program at once (after the brake step message).
    virtual void terminate() = 0;

    // Loads a picture (BMP or any format the image reader knows); false when it cannot.
    virtual bool loadImage(const std::string& path, Image& out) = 0;
    // Shift-JIS (CP932) bytes to UTF-8 for display; invalid bytes are replaced.
    virtual std::string toDisplay(std::string_view sjis) const = 0;
    // A core text (marked with EVO_TRANSLATE_NOOP, context "Core") in the user's language;
    // the English source text where no translation is loaded.
    virtual std::string localized(const char* english) const { return english; }
};

// A core text in the user's language; English without a host.
inline std::string translated(const Host* host, const char* english) {
    return host != nullptr ? host->localized(english) : std::string(english);
}

} // namespace evo
