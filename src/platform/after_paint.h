// Work that a paint event asks for but that must not run inside painting (it may open a
// message box with its own event loop): queued to run once, just after the paint.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

namespace kivo {

class AfterPaint {
public:
    // Queues handler on owner's thread unless a call from an earlier paint still waits.
    void schedule(QObject* owner, std::function<void()> handler) {
        if (queued_) return;
        queued_ = true;
        QMetaObject::invokeMethod(owner, [this, run = std::move(handler)] {
            queued_ = false;
            run();
        }, Qt::QueuedConnection);
    }

private:
    bool queued_ = false;
};

}  // namespace kivo
