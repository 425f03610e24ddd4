#include <cstring>

#include "HeadlessMain.h"
#include "gui/GuiApp.h"

// `--headless` runs the headless runner; anything else starts the window program.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            return evo::runHeadless(argc, argv);
        }
    }
    return evo::runGui(argc, argv);
}
