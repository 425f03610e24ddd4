#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/ProgramState.h"
#include "record/DriveInput.h"
#include "record/DriveRecordFile.h"
#include "record/DriveRecorder.h"

namespace {

// A controller map of a few short codes, so that random chunks match some.
void setCodes(evo::ProgramState& ps) {
    const char* codes[] = {"P1", "P2", "P3", "N", "B1", "B2", "EB", "F", "R", "A"};
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        ps.mascon.rows[i < 7 ? i : i + 9] = codes[i];
    }
}

} // namespace

// A chattering serial device, as the window program records it: chunks of arbitrary bytes
// between fast and slow steps. The record it writes reads back, holds no more lines than the
// steps and chunks that bear on the state allow, and its inputs applied again leave the
// handle, the EB device and the value display's title as the live chunks left them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    evo::ProgramState live;
    setCodes(live);
    live.train.TrainPrefix = "789";
    std::string text = "evoruvozu-drive 1\n";
    evo::DriveRecorder recorder([&](std::string_view line) {
        text += line;
        text += '\n';
    });
    live.recorder = &recorder;
    recorder.beginDrive(live, 1);
    std::size_t bound = 2; // "drive" and "end"
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t op = data[i++];
        if (op < 16) {
            recorder.fastStep(live);
            bound += 1;
        } else if (op < 24) {
            recorder.slowStep();
            bound += 1;
        } else {
            const std::size_t n = std::min<std::size_t>(1 + op % 8, size - i);
            evo::DriveInput in{evo::DriveInput::Kind::Serial};
            in.text.assign(reinterpret_cast<const char*>(data + i), n);
            i += n;
            in.text = in.text.substr(0, evo::MaxSerialChunkBytes);
            evo::applyDriveInput(live, in);
            evo::recordInput(live, in);
            bound += 2;
        }
    }
    recorder.endDrive();

    evo::DriveRecordFile record;
    std::string error;
    if (!evo::parseDriveRecord(text, record, error) || record.drives.size() != 1) {
        std::abort();
    }
    std::size_t lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    if (lines > bound + 1) {
        std::abort();
    }
    evo::ProgramState again;
    setCodes(again);
    for (const evo::RecordItem& item : record.drives[0].items) {
        if (item.kind == evo::RecordItem::Kind::Input) {
            evo::applyDriveInput(again, item.input);
        }
    }
    if (again.train.PowerNotch != live.train.PowerNotch ||
        again.train.BrakeNotch != live.train.BrakeNotch ||
        again.train.Reverser != live.train.Reverser ||
        again.train.EBIdleCount != live.train.EBIdleCount ||
        again.presentation.form3.caption != live.presentation.form3.caption) {
        std::abort();
    }
    return 0;
}
