#pragma once
// Places windows by their outer frames (title bar and borders included), in
// screen coordinates.
//
// The window system frames a new window where it stands when it is made, and
// only if nothing moves or resizes it between being made and being shown:
// before it is framed, a window does not know its frame, and a later move or
// resize puts its client area at the place and the title bar above it. Showing
// a window for the first time makes it, then gives it the size its layout
// asks for. So a window that does not exist yet is first given that size
// here, and a window is placed before it is shown.
//
// PlaceFrameAt puts the window's frame with its top-left corner at the point,
// keeping the size it has or will be shown with.
//
// PlaceBesideFrame puts a dialog's left edge at the main window's right edge
// plus dx pixels and its top edge at the main window's top edge plus dy
// pixels, and repaints it. With no main frame registered (GetFrameAccess()
// null, or no frame widget) the dialog is left where it is.
//
// Nothing here fails. UI thread only.

class QPoint;
class QWidget;

namespace ruvo {

void PlaceFrameAt(QWidget* window, const QPoint& frameTopLeft);
void PlaceBesideFrame(QWidget* dialog, int dx, int dy);

} // namespace ruvo
