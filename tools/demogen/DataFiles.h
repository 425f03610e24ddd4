#pragma once

#include <string>

#include "Route.h"

namespace demogen {

// The picture files of the route's board lists, in list order.
std::vector<std::string> signImageFiles();   // 25: stop mark, uphill, downhill, limits 15..120
std::vector<std::string> signalImageFiles(); // 22, by display code
std::vector<std::string> otherImageFiles();  // one per otherSignTexts() entry

void writeLineFile(const std::string& root, const Route& r);
void writeTrainFile(const std::string& root, const std::string& prefix);
void writeMascon(const std::string& root);
void writeStrings(const std::string& root);
void writeOperation(const std::string& root);
void writeReadme(const std::string& root);

} // namespace demogen
