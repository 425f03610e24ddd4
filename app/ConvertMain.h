#pragma once

namespace evo {

struct CommandLine;

// `evoruvozu --convert-video IN OUT [--crop X,Y,W,H]`: writes OUT, the 480 x 240 route video
// of IN, with progress on stderr. Returns 0 when it is written, 2 for bad arguments or a
// video that cannot be read, 3 when OUT cannot be written, 128 + the signal when Ctrl+C or a
// termination request stopped it (nothing is written then).
int runConvertVideo(const CommandLine& line);

} // namespace evo
