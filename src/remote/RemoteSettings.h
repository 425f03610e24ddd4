#pragma once

#include <QString>

#include <string>

namespace evo {

// The remote cab's settings, kept with the program's other settings (group "remote").
struct RemoteSettings {
    int port = 8765;
    bool allowOthers = false;
    bool readOnly = false;
    std::string token; // made at first use and kept
};

// Reads the settings; a missing or malformed token is made anew and saved at once.
RemoteSettings readRemoteSettings();
void writeRemoteSettings(const RemoteSettings& values);

// The panel page's folder: share/evoruvozu/remote beside the program's bin/, or the build
// tree's remote/ beside app/. Empty when neither holds the page.
std::string findPanelDir(const QString& executableDir);

} // namespace evo
