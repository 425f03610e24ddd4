#include "presentation/PadHelp.h"

#include "common/Texts.h"

namespace evo {

// The layouts of the built-in mappings (controls/GamePad.cpp), in the memo's narrow column,
// after an empty line; English source texts (context "Core"), shown translated.
std::vector<std::string> gamePadHelpLines() {
    return {
        "",
        EVO_TRANSLATE_NOOP("Core", "[Game controller]"),
        EVO_TRANSLATE_NOOP("Core", " D-pad/left stick down"),
        EVO_TRANSLATE_NOOP("Core", "   power (hold: more)"),
        EVO_TRANSLATE_NOOP("Core", " D-pad/left stick up"),
        EVO_TRANSLATE_NOOP("Core", "   brake (to emergency)"),
        EVO_TRANSLATE_NOOP("Core", " LT emergency  RT neutral"),
        EVO_TRANSLATE_NOOP("Core", " A ATS confirm  B horn"),
        EVO_TRANSLATE_NOOP("Core", " X ATS reset  Y doors"),
        EVO_TRANSLATE_NOOP("Core", " Start/Back reverser f/b"),
        EVO_TRANSLATE_NOOP("Core", " LB signal call  RB horn 2"),
        "",
        EVO_TRANSLATE_NOOP("Core", "[One-handle controller]"),
        EVO_TRANSLATE_NOOP("Core", " Handle  each notch"),
        EVO_TRANSLATE_NOOP("Core", " A horn  B ATS confirm"),
        EVO_TRANSLATE_NOOP("Core", " X doors  Y ATS reset"),
        EVO_TRANSLATE_NOOP("Core", " +/- reverser fwd/back"),
        EVO_TRANSLATE_NOOP("Core", " D-pad up  signal call"),
        EVO_TRANSLATE_NOOP("Core", " Unplugged: emergency"),
    };
}

} // namespace evo
