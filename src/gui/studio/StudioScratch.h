#pragma once

#include <filesystem>
#include <string>

namespace evo {

// A copy of a scenario folder in a temporary folder, for checking and driving the route being
// edited without touching the user's files. The program opens only files that lie inside the
// scenario folder, so the copy holds real files: hard links where the file system allows (a
// long video is not copied), copies elsewhere. The temporary folder is made on the scenario's
// file system when the system's temporary folder is on another one and the scenario's parent
// folder can be written. The route file is written anew with the edited bytes (never through a
// link). The folder and everything in it go when the object does.
class StudioScratch {
public:
    StudioScratch() = default;
    ~StudioScratch();
    StudioScratch(const StudioScratch&) = delete;
    StudioScratch& operator=(const StudioScratch&) = delete;

    // Makes (or brings up to date) the copy of `scenario` with `routeFileName` holding
    // `routeBytes`. False with the reason in `error` when the copy cannot be made.
    bool make(const std::filesystem::path& scenario, const std::string& routeFileName,
              const std::string& routeBytes, std::string& error);
    const std::filesystem::path& folder() const { return folder_; }
    // True when some file had to be copied instead of linked.
    bool copied() const { return copied_; }

private:
    void remove();
    bool mirror(const std::string& routeFileName, std::string& error);
    std::filesystem::path folder_;
    std::filesystem::path source_;
    bool copied_ = false;
};

} // namespace evo
