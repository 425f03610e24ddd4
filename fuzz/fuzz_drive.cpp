#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record/DriveInput.h"
#include "record/DriveRecordFile.h"

// A drive record from arbitrary bytes: reading it is bounded and never crashes, and every
// input it accepts is written back to a line that reads as the same input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    evo::DriveRecordFile record;
    std::string error;
    if (!evo::parseDriveRecord(text, record, error)) {
        return 0;
    }
    for (const evo::RecordedDrive& drive : record.drives) {
        for (const evo::RecordItem& item : drive.items) {
            if (item.kind != evo::RecordItem::Kind::Input) {
                continue;
            }
            const std::string line = evo::formatDriveInput(item.input);
            evo::DriveInput back;
            if (!evo::parseDriveInput(line, back, error) ||
                evo::formatDriveInput(back) != line) {
                std::abort();
            }
        }
    }
    return 0;
}
