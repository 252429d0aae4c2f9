#include "ui/PlaceBesideFrame.h"

#include "ui/FrameAccess.h"

#include <QWidget>

namespace ruvo {

void PlaceBesideFrame(QWidget* dialog, int dx, int dy) {
    FrameAccess* frame = GetFrameAccess();
    QWidget* mainWindow = frame ? frame->FrameWidget() : nullptr;
    if (!dialog || !mainWindow)
        return;
    // frameGeometry() includes the window decoration, like the outer window
    // rectangle the placement is defined on; its right edge is exclusive.
    const QRect outer = mainWindow->window()->frameGeometry();
    dialog->move(outer.x() + outer.width() + dx, outer.y() + dy);
    dialog->update();
}

} // namespace ruvo
