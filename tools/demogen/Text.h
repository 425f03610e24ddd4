#pragma once

#include <string>
#include <vector>

namespace demogen {

// UTF-8 to the Shift-JIS bytes (CP932) that the data files are written in.
std::string toSjis(const std::string& utf8);

// Creates the folders on the way to a file below root; returns root + "/" + rel with the
// backslashes of a data-file name turned into slashes.
std::string outPath(const std::string& root, const std::string& rel);

// Writes the lines (already in their final bytes) with CR LF line ends.
void writeCrlf(const std::string& path, const std::vector<std::string>& lines);

// Writes bytes unchanged.
void writeBytes(const std::string& path, const std::string& bytes);

} // namespace demogen
