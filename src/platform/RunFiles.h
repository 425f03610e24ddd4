#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace evo {

// The files one run reads and writes, each under the role that names it ("--state", "the
// route's video", "--dem"): the one rule that no output replaces an input. An output may not
// be any input nor another output (the same file by device and inode, whatever name or link
// leads to it; two outputs may not name the same new file either), and it must be a regular
// file or a new name (see outputPathProblem). Register every file as soon as it is known:
// inputs also while the run reads them (the files the data files name), then ask again
// before each output is renamed into place.
class RunFiles {
public:
    // A file the run reads; its identity is taken now. A name that does not exist, or that
    // is a folder, is skipped.
    void addInput(const std::string& role, const std::string& path);
    // A folder the run reads as one input (a feed unpacked): every file in it.
    void addInputFolder(const std::string& role, const std::string& path);
    // A file the run reads through a descriptor it was given (standard input).
    void addInput(const std::string& role, int fd);
    // A file the run writes. Naming the same output twice under one role is one output.
    void addOutput(const std::string& role, const std::string& path);

    // "" when every output may be written; else one line that names the output by its role
    // and what it would destroy or why it cannot be written.
    std::string problem() const;
    // The same for the one output `path` of `role` (registered or not), against every input
    // and every other output.
    std::string problemOf(const std::string& role, const std::string& path) const;

private:
    struct Entry {
        std::string role;
        std::string path;   // "" for a descriptor
        bool known = false; // dev and ino hold the file's identity
        dev_t dev = 0;
        ino_t ino = 0;
    };
    std::vector<Entry> inputs_;
    std::vector<Entry> outputs_;
};

} // namespace evo
