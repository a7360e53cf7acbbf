// What the board windows show before any project is open: a plain board-coloured picture
// with one line of what to do first, drawn by Qt (highgui's own fonts hold no Japanese).
#pragma once

#include <QString>

#include <opencv2/core.hpp>

namespace kivo {

// 500 x 500, 8-bit BGR: an even wood colour with text centred on it.
cv::Mat welcomePicture(const QString& text);

}  // namespace kivo
