#pragma once
// The texts written in the sources are UTF-8 literals (u8"..."); U turns one
// into the QString a widget takes. Texts held as CP932 bytes go through
// cp932::ToQString (ui/Cp932Codec.h) instead.

#include <QString>

namespace ruvo {

inline QString U(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

} // namespace ruvo
