// Windows restored or placed from remembered or computed places stay on the screen: a
// placement saved on a larger screen must not leave a window cut or out of reach.
#pragma once

#include <QRect>
#include <vector>

namespace kivo {

// wanted made no larger than available and moved inside it, keeping its top-left where it can.
QRect fitInto(const QRect& wanted, const QRect& available);

// The first of the wanted places, each fitted into available, that overlaps none of
// keepClear; the first one fitted when every place overlaps something (a small screen).
QRect firstClearPlace(const std::vector<QRect>& wanted, const std::vector<QRect>& keepClear, const QRect& available);

// The available area (without panels) of the screen that holds the most of rect, or of the
// primary screen when none does.
QRect availableAround(const QRect& rect);

}  // namespace kivo
