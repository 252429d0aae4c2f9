#pragma once
// Serves the event loop until a window just shown is on the screen: the
// window system has exposed it. A window manager exposes a window only after
// it has placed it, so from then on the window's frame geometry is where the
// operator sees it, and what is put beside or over it (PlaceBesideFrame, a
// message box owned by it) lands in the right place.
//
// Returns at once for a hidden window or one exposed already, and after
// `limit` at the latest (a window started iconified is not exposed). The
// events that came with the exposure (the window manager's last move) are
// served too. True when the window is exposed. UI thread only.

#include <chrono>

class QWidget;

namespace ruvo {

bool WaitUntilExposed(QWidget* window, std::chrono::milliseconds limit);

} // namespace ruvo
