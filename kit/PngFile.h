#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace kit {

// PNG pictures, through libpng: 8-bit grey, BGR or BGRA pictures (CV_8UC1, CV_8UC3,
// CV_8UC4), the layouts the rest of the program keeps its pictures in.

/// The PNG of a picture; false (and `bytes` empty) for any other kind of picture.
bool encodePng(const cv::Mat& picture, std::vector<unsigned char>& bytes);

/// Writes a picture as a PNG file; false when it cannot (the file may then be partly
/// written: callers that need all or nothing write a temporary and rename it).
bool writePng(const std::string& path, const cv::Mat& picture);

/// A PNG file as stored: grey, BGR, or BGRA when it has transparency (a palette is
/// expanded, 16-bit samples are reduced to 8). Empty when the file is missing, is not
/// a PNG, is damaged, or claims a picture larger than 16384 pixels a side.
cv::Mat readPng(const std::string& path);

}  // namespace kit
