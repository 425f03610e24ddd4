#pragma once

#include <QObject>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/studio/StudioScratch.h"

#include "checker/Checks.h"

namespace evo {

// A finding with the route entry it stands on (list -1 when it stands on none).
struct StudioFinding {
    Finding finding;
    int list = -1; // a RouteList
    int index = -1;
};

// Runs the route checker on the route being edited, off the window thread: the edited route
// file is written into a scratch copy of its scenario folder, which is then checked. A check asked
// for while one runs starts when that one ends (only the latest request counts); the findings come
// back in checked on the window thread, with the number of the request they answer.
class StudioChecker : public QObject {
    Q_OBJECT
public:
    explicit StudioChecker(QObject* parent = nullptr);
    ~StudioChecker() override;

    // Checks train `prefix` of `folder` with its route file holding `routeBytes`; returns the
    // request's number.
    unsigned request(const std::string& folder, const std::string& prefix, std::string routeBytes);
    bool busy() const;

    // The same check of a folder on the calling thread, with the entry of each finding.
    static std::vector<StudioFinding> checkNow(const std::string& folder,
                                               const std::string& prefix);

Q_SIGNALS:
    void checked(unsigned request, std::vector<StudioFinding> findings);

private:
    void run();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::string folder_;
    std::string prefix_;
    std::string bytes_;
    unsigned wanted_ = 0;  // the latest request
    unsigned started_ = 0; // the request being checked or last checked
    bool running_ = false;
    bool quit_ = false;
    StudioScratch scratch_; // the checking thread's own
    std::thread thread_;
};

} // namespace evo
