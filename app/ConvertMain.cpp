/*
 * Runs a route video conversion from the command line: it checks the options, converts with live
 * progress on stderr and maps the result to an exit status. Options are parsed first, and a bad
 * one returns 2 before the conversion starts. During the conversion the signal handler only
 * records the signal; the progress callback shows the current state and then tells the converter
 * whether to go on.
 */
#include "ConvertMain.h"

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "CommandLine.h"
#include "media/RouteVideoConvert.h"

namespace evo {

namespace {

// The signal of Ctrl+C, a termination request or a closed terminal: the conversion stops and
// leaves no partial file.
volatile std::sig_atomic_t interrupted = 0;

// Does nothing but store the number, since little else is allowed inside a signal handler. The
// stop takes effect at the next progress callback.
extern "C" void onInterrupt(int signal) {
    interrupted = signal;
}

// "X,Y,W,H" in whole pixels; false when it is not four numbers.
bool parseCrop(const std::string& text, CropRect& out) {
    int values[4] = {};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        // from_chars skips no blanks and takes no '+', so "10, 20,640,480" fails at the second
        // number. A minus sign does parse; the range is not checked here.
        auto [next, ec] = std::from_chars(p, end, values[i]);
        if (ec != std::errc{} || next == p) {
            return false;
        }
        p = next;
        if (i < 3) {
            if (p == end || *p != ',') {
                return false;
            }
            ++p;
        }
    }
    // Anything after the fourth number is refused, as in "1,2,3,4,". The caller's rectangle is
    // written only once the whole text has passed.
    if (p != end) {
        return false;
    }
    out = CropRect{values[0], values[1], values[2], values[3]};
    return true;
}

// One progress line: rewritten in place on a terminal, a new line every tenth otherwise.
class ProgressLine {
public:
    ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}

    void show(const VideoConvertProgress& p) {
        // Tenths of a percent: a fraction of 0.4567 gives 456, printed as "45.6 %". Dividing by
        // 100 gives 4, the tenth of the whole that decides when a non-terminal gets a new line.
        const int tenths = static_cast<int>(p.fraction * 1000);
        char text[96];
        if (p.finished && p.fraction < 1) {
            std::snprintf(text, sizeof text,
                          "converting: frame %lld of %lld (%d.%d %%), where the file ends",
                          p.framesDone, p.framesExpected, tenths / 10, tenths % 10);
        } else if (p.framesExpected > 0) {
            std::snprintf(text, sizeof text, "converting: frame %lld of %lld (%d.%d %%)",
                          p.framesDone, p.framesExpected, tenths / 10, tenths % 10);
        } else {
            std::snprintf(text, sizeof text, "converting: frame %lld (%d.%d %%)", p.framesDone,
                          tenths / 10, tenths % 10);
        }
        if (terminal_) {
            // The carriage return goes back to the line's start, and the escape sequence erases to
            // its end, so a shorter text leaves no remains of a longer one.
            std::cerr << '\r' << text << "\x1b[K" << std::flush;
            shown_ = true;
        } else if (tenths / 100 != lastTenth_ || p.finished) {
            lastTenth_ = tenths / 100;
            std::cerr << text << '\n';
        }
    }
    // Moves off the rewritten line so that the result message starts on its own; when output went
    // line by line nothing is needed.
    void end() {
        if (shown_) {
            std::cerr << '\n';
        }
    }

private:
    bool terminal_;
    bool shown_ = false;
    // Starts at -1, which no real tenth equals, so the first call prints a line even at 0 %.
    int lastTenth_ = -1;
};

} // namespace

int runConvertVideo(const CommandLine& line) {
    VideoConvertOptions options;
    options.input = line.value("--convert-video");
    options.output = line.operands.front();
    if (line.has("--crop")) {
        CropRect crop;
        if (!parseCrop(line.value("--crop"), crop)) {
            std::cerr << "evoruvozu: --crop " << line.value("--crop")
                      << ": give X,Y,W,H in whole pixels\n";
            return 2;
        }
        options.crop = crop;
    }
    // Has to come before the quality check, which reads the size kind set here.
    if (line.has("--size") && !parseVideoSize(line.value("--size"), options.size)) {
        std::cerr << "evoruvozu: --size " << line.value("--size")
                  << ": give 1280x720, 1920x1080 or source\n";
        return 2;
    }
    if (line.has("--quality")) {
        const std::string q = line.value("--quality");
        const auto [end, ec] = std::from_chars(q.data(), q.data() + q.size(), options.quality);
        // The number must fill the whole text, so "20x" is refused. A quality is also refused with
        // the Classic size.
        if (ec != std::errc{} || end != q.data() + q.size() || options.quality < 0 ||
            options.quality > MaxHdQuality || options.size.kind == VideoSize::Kind::Classic) {
            std::cerr << "evoruvozu: --quality " << q << ": give 0 to " << MaxHdQuality
                      << " (lower is better) with an HD --size\n";
            return 2;
        }
    }
    ProgressLine progress;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(sig, onInterrupt);
    }
    const VideoConvertResult r = convertRouteVideo(options, [&](const VideoConvertProgress& p) {
        progress.show(p);
        return interrupted == 0;
    });
    // Back to the default action once the converter has returned: from here nothing polls the
    // flag, so a signal must end the process by itself.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(sig, SIG_DFL);
    }
    progress.end();
    switch (r.status) {
    case VideoConvertStatus::Done:
        std::cerr << r.message << '\n';
        // A warning does not change the status: the video was written.
        if (!r.warning.empty()) {
            std::cerr << "evoruvozu: warning: " << r.warning << '\n';
        }
        return 0;
    case VideoConvertStatus::CannotWrite:
        std::cerr << "evoruvozu: " << r.message << '\n';
        return 3;
    case VideoConvertStatus::Cancelled:
        std::cerr << "evoruvozu: " << r.message << '\n';
        // Ctrl+C (SIGINT, 2) gives 130 and SIGTERM (15) gives 143.
        return 128 + interrupted; // as the shell reports the signal
    case VideoConvertStatus::BadInput:
        break;
    }
    std::cerr << "evoruvozu: " << r.message << '\n';
    return 2;
}

} // namespace evo
