#include "ui/PlaceBesideFrame.h"

#include "ui/FrameAccess.h"

#include <QWidget>

namespace ruvo {

void PlaceFrameAt(QWidget* window, const QPoint& frameTopLeft) {
    if (!window->testAttribute(Qt::WA_WState_Created) && !window->testAttribute(Qt::WA_Resized)) {
        // What showing would do, before the window exists (the style may
        // change the size the layout asks for).
        window->ensurePolished();
        window->adjustSize();
    }
    window->move(frameTopLeft);
}

void PlaceBesideFrame(QWidget* dialog, int dx, int dy) {
    FrameAccess* frame = GetFrameAccess();
    QWidget* mainWindow = frame ? frame->FrameWidget() : nullptr;
    if (!dialog || !mainWindow)
        return;
    // frameGeometry() is the outer window rectangle the placement is defined
    // on; its right edge is exclusive.
    const QRect outer = mainWindow->window()->frameGeometry();
    PlaceFrameAt(dialog, QPoint(outer.x() + outer.width() + dx, outer.y() + dy));
    dialog->update();
}

} // namespace ruvo
