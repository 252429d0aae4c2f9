#pragma once
// Puts a modeless dialog beside the main window: its left edge at the main
// window's right edge plus dx pixels, its top edge at the main window's top
// edge plus dy pixels, both in screen coordinates and measured on the outer
// window frames. The dialog keeps its size and is repainted.
//
// With no main frame registered (GetFrameAccess() null, or no frame widget)
// the dialog is left where it is. Nothing here fails. UI thread only.

class QWidget;

namespace ruvo {

void PlaceBesideFrame(QWidget* dialog, int dx, int dy);

} // namespace ruvo
