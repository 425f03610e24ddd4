#pragma once

#include <string>

namespace demogen {

// "move\opening.avi": a few seconds of 352 x 240 animation with a sound track.
void writeOpeningMovie(const std::string& root);

// "image\title\title.jpg": the 640 x 480 title picture.
void writeTitlePicture(const std::string& root);

} // namespace demogen
