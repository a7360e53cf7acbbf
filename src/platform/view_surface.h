// What the commands change on the main view besides the list: the position slider, the
// three status lines and the request to repaint (which handles a pending board click).
#pragma once

#include "model/list_summary.h"

namespace kivo {

class ViewSurface {
public:
    virtual ~ViewSurface() = default;
    virtual void setSliderPosition(int position) = 0;  // 0..1000
    virtual void setStatusTexts(const StatusLines& texts) = 0;
    virtual void requestRepaint() = 0;
};

class MemoryViewSurface : public ViewSurface {
public:
    void setSliderPosition(int position) override { sliderPosition = position; }
    void setStatusTexts(const StatusLines& texts) override { status = texts; }
    void requestRepaint() override { ++repaintRequests; }

    int sliderPosition = 0;
    StatusLines status;
    int repaintRequests = 0;
};

}  // namespace kivo
