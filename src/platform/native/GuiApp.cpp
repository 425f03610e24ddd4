#include "platform/native/GuiApp.h"

namespace evo {

int runGui(int argc, char** argv) {
    return 0;
}

} // namespace evo
