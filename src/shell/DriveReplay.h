#pragma once

#include <functional>
#include <string>

#include "record/DriveRecordFile.h"

namespace evo {

class HeadlessRunner;
struct ProgramState;

// Runs the drives of a record on the headless runner, one after the other on the same program
// state, each in its recorded order of fast steps, slow steps, presentations and inputs, with
// the recorded ends of the sounds. `beforeDrive` runs before each drive's preparation (the
// caller sets the drive log there). Returns false with a reason ("line N: ...") when the
// record does not fit the run, such as an input recorded at other step counts.
struct ReplayHooks {
    std::function<void(const RecordedDrive&, bool last)> beforeDrive;
};
bool replayDriveRecord(ProgramState& ps, HeadlessRunner& runner, const DriveRecordFile& record,
                       const ReplayHooks& hooks, std::string& error);

} // namespace evo
