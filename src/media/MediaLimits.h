#pragma once

#include <string>

namespace evo {

// The largest picture a video may have: no camera writes more than 8K (8192 x 4320); beyond
// it a single frame takes hundreds of megabytes and a few decoder threads gigabytes.
constexpr int MaxFrameSide = 8192;
constexpr long long MaxFramePixels = 8192LL * 4320;

// Why a width x height picture is not read ("" when it is): the limit, said in the message.
std::string frameSizeProblem(int width, int height);

// Decoder threads for a width x height picture: `wanted` for pictures up to full HD, fewer
// as the picture grows, so that the frames the threads hold stay within a fixed budget.
int frameThreadsFor(int width, int height, int wanted);

} // namespace evo
