#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace evo {

// A gradient steeper than this (per mille, over a few tens of metres) is no railway's: the
// steepest lines that run on adhesion climb about 80 per mille.
constexpr double SteepestRailway = 80.0;

// Where an elevation model along a line falls and rises again (a valley under a bridge) or
// rises and falls again (a hill over a tunnel) more steeply than any railway, between ends
// that a railway could join: ranges [first, last] of sample indexes to take off the ground.
// `s` are distances (metres, increasing), `h` the model's heights there; a step in height
// within the model's own noise is never taken for a valley or a hill.
std::vector<std::pair<std::size_t, std::size_t>> steepSpans(const std::vector<double>& s,
                                                            const std::vector<double>& h);

} // namespace evo
