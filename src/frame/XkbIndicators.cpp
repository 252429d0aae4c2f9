#include "frame/XkbIndicators.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace ruvo {

namespace {

const char* const kNames[4] = {"Kana", "Caps Lock", "Num Lock", "Scroll Lock"};

int IndexOf(XkbIndicators::Indicator indicator) {
    return static_cast<int>(indicator);
}

} // namespace

struct XkbIndicators::Connection {
    Display* display = nullptr;
    int eventBase = 0;
    ~Connection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

XkbIndicators::XkbIndicators(const char* display) {
    int eventBase = 0, errorBase = 0, reason = 0;
    int major = XkbMajorVersion, minor = XkbMinorVersion;
    Display* opened = XkbOpenDisplay(display, &eventBase, &errorBase, &major, &minor, &reason);
    if (!opened) {
        return;
    }
    m_connection = std::make_unique<Connection>();
    m_connection->display = opened;
    m_connection->eventBase = eventBase;
    for (int i = 0; i < 4; ++i) {
        // An atom that does not exist names no indicator of any keymap.
        const Atom name = XInternAtom(opened, kNames[i], True);
        int index = -1;
        Bool on = False;
        if (name != 0 && XkbGetNamedIndicator(opened, name, &index, &on, nullptr, nullptr)) {
            m_index[i] = index;
        }
    }
    XkbSelectEvents(opened, XkbUseCoreKbd, XkbIndicatorStateNotifyMask,
                    XkbIndicatorStateNotifyMask);
    XkbGetIndicatorState(opened, XkbUseCoreKbd, &m_state);
    // Replies may have brought events along; they wait in the queue, where no
    // readable descriptor would announce them.
    ReadEvents();
}

XkbIndicators::~XkbIndicators() = default;

bool XkbIndicators::IsConnected() const {
    return m_connection != nullptr;
}

bool XkbIndicators::Has(Indicator indicator) const {
    return m_index[IndexOf(indicator)] >= 0;
}

bool XkbIndicators::IsOn(Indicator indicator) const {
    const int index = m_index[IndexOf(indicator)];
    return index >= 0 && index < 32 && (m_state & (1u << index)) != 0;
}

int XkbIndicators::Fd() const {
    return m_connection ? ConnectionNumber(m_connection->display) : -1;
}

bool XkbIndicators::ReadEvents() {
    if (!m_connection) {
        return false;
    }
    Display* display = m_connection->display;
    const unsigned before = m_state;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != m_connection->eventBase) {
            continue;
        }
        const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
        if (xkb.any.xkb_type == XkbIndicatorStateNotify) {
            m_state = xkb.indicators.state;
        }
    }
    return m_state != before;
}

} // namespace ruvo
