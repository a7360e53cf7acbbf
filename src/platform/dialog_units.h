// Dialog templates are measured in dialog units; at the usual 8-point UI font one unit is
// 1.5 pixels across and 1.625 pixels down.
#pragma once

#include <QRect>

namespace kivo {

inline QRect dialogUnits(int x, int y, int width, int height) {
    return {x * 3 / 2, y * 13 / 8, width * 3 / 2, height * 13 / 8};
}

}  // namespace kivo
