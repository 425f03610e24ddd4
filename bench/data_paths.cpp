// Hostile folders cost time in proportion to their size, not its square: names looked up
// case-insensitively in a folder of N files (each a miss of the exact name, as the data files'
// names written for a case-insensitive system are), and one name of 30 000 parts. Targets:
// the per-name time stays flat as N grows (5 000 files: under 20 us a name), and the long name
// takes under 1 ms (it is not split into its parts).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FilePaths.h"

namespace {

namespace fs = std::filesystem;

// A folder of `files` empty train pairs, made once per size.
std::string folderOf(int files) {
    std::string pattern = (fs::temp_directory_path() / "evo-bench-paths-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    for (int i = 0; i < files; ++i) {
        std::ofstream(fs::path(pattern) / ("T" + std::to_string(i) + "_TRAIN.TXT"));
    }
    // Listed as an old folder: a folder changed just now is listed again on each miss.
    ::sleep(2);
    return pattern;
}

void BM_CaseInsensitiveLookups(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const std::string dir = folderOf(files);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            evo::resolveDataPath(dir, "t" + std::to_string(i++ % files) + "_train.txt"));
    }
    state.SetItemsProcessed(state.iterations());
    fs::remove_all(dir);
}
BENCHMARK(BM_CaseInsensitiveLookups)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_NameOf30000Parts(benchmark::State& state) {
    std::string name;
    for (int i = 0; i < 30000; ++i) {
        name += "a\\";
    }
    name += "b.bmp";
    for (auto _ : state) {
        benchmark::DoNotOptimize(evo::resolveDataPath(".", name));
    }
}
BENCHMARK(BM_NameOf30000Parts)->Unit(benchmark::kMicrosecond);

} // namespace
