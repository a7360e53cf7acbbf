// The program's icon, drawn rather than shipped: a corner of a board with two stones. The
// package's hicolor icons are written from the same drawing (kivo-icons).
#pragma once

#include <QIcon>
#include <QImage>

namespace kivo {

// The icon at size x size pixels.
QImage drawAppIcon(int size);

QIcon makeAppIcon();

}  // namespace kivo
