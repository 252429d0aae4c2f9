#include "frame/XkbIndicators.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace ruvo {

namespace {

const char* const kNames[4] = {"Kana", "Caps Lock", "Num Lock", "Scroll Lock"};

int IndexOf(XkbIndicators::Indicator indicator) {
    return static_cast<int>(indicator);
}

// Xlib ends the program when a connection breaks: its fatal-error handler
// (process-wide) and then the connection's exit handler each call exit(). For
// the connections made here both return instead, so that only the connection
// ends; every other connection goes to the handler that was there before.
std::mutex g_ownLock;
std::vector<Display*> g_ownDisplays;
XIOErrorHandler g_previousIOError = nullptr;

int OnIOError(Display* display) {
    XIOErrorHandler previous = nullptr;
    {
        const std::lock_guard lock(g_ownLock);
        if (std::find(g_ownDisplays.begin(), g_ownDisplays.end(), display) != g_ownDisplays.end()) {
            return 0;
        }
        previous = g_previousIOError;
    }
    return previous ? previous(display) : 0;
}

void OnConnectionBroken(Display*, void* broken) {
    static_cast<std::atomic<bool>*>(broken)->store(true);
}

void AdoptDisplay(Display* display, std::atomic<bool>* broken) {
    const std::lock_guard lock(g_ownLock);
    if (!g_previousIOError) {
        g_previousIOError = XSetIOErrorHandler(OnIOError);
    }
    g_ownDisplays.push_back(display);
    XSetIOErrorExitHandler(display, OnConnectionBroken, broken);
}

void ReleaseDisplay(Display* display) {
    const std::lock_guard lock(g_ownLock);
    std::erase(g_ownDisplays, display);
}

} // namespace

struct XkbIndicators::Connection {
    Display* display = nullptr;
    int eventBase = 0;
    // The server went away: the display takes no more calls but its close.
    std::atomic<bool> broken{false};
    ~Connection() {
        if (display) {
            XCloseDisplay(display);
            ReleaseDisplay(display);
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
    // A server that goes away (an X server of its own restarted) must not end
    // the program, as Xlib's default would.
    AdoptDisplay(opened, &m_connection->broken);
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
    return m_connection && !m_connection->broken;
}

bool XkbIndicators::Has(Indicator indicator) const {
    return m_index[IndexOf(indicator)] >= 0;
}

bool XkbIndicators::IsOn(Indicator indicator) const {
    const int index = m_index[IndexOf(indicator)];
    if (!IsConnected()) {
        return false;
    }
    return index >= 0 && index < 32 && (m_state & (1u << index)) != 0;
}

int XkbIndicators::Fd() const {
    return IsConnected() ? ConnectionNumber(m_connection->display) : -1;
}

bool XkbIndicators::ReadEvents() {
    if (!IsConnected()) {
        return false;
    }
    Display* display = m_connection->display;
    const unsigned before = m_state;
    while (!m_connection->broken && XPending(display) > 0) {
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
    if (m_connection->broken) {
        // Every indicator reads off from now on.
        return before != 0;
    }
    return m_state != before;
}

} // namespace ruvo
