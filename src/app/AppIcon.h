#pragma once
// The application's icon (resource 128): a serial plug under a trace of bits,
// the same picture as the desktop entry's icon (resources/ruvo.svg), from the
// pictures built into the program. Never fails; the icon is empty only if the
// pictures were not built in.

#include <QIcon>

namespace ruvo {

QIcon AppIcon();

} // namespace ruvo
