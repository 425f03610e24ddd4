#pragma once

#include <cstddef>
#include <string>

struct stat;

namespace evo {

// Media and data files are opened only when they are regular files: a FIFO, a device or a
// folder named in a data file would block the reader or make no sense to it. The path is
// the bytes the system gave, whatever their encoding.

// The reason why `path` cannot be opened as a regular file, naming what it is ("is a FIFO
// (named pipe), not a regular file", "is a folder, not a regular file", "is a loop of symbolic
// links", or the system's "No such file or directory", ...), or "" when it can.
std::string regularFileProblem(const std::string& path);

// What a file that is no regular file is, in words (a folder, a FIFO, a device, a socket).
std::string notRegularFile(const struct stat& st);

// Opens a regular file for reading without ever blocking on the opening (a FIFO is refused,
// not waited on); -1 and the reason otherwise. The caller closes the descriptor.
int openRegularFile(const std::string& path, std::string& why);

// Reads a whole regular file of at most `maxBytes`; false and the reason otherwise.
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& why);

} // namespace evo
