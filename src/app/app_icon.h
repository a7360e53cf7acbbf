// The program's icon, drawn rather than shipped: a corner of a board with two stones.
#pragma once

#include <QIcon>

namespace kivo {

QIcon makeAppIcon();

}  // namespace kivo
