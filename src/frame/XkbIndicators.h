#pragma once
// The keyboard indicators the X server keeps (XKB): caps, num and scroll
// lock and kana, as the server's keymap names them ("Caps Lock", "Num Lock",
// "Scroll Lock", "Kana").
//
// It holds a connection of its own to the server. The indicators are found
// and their state read once when it connects (a few round trips); after that
// the server sends every change as an event, so reading a state costs
// nothing: the owner watches Fd() and calls ReadEvents() when it is readable.
// A server that cannot be reached, or has no XKB, leaves it unconnected and
// every indicator absent; a connection that breaks later (the server went
// away) ends quietly: Fd() becomes -1 and every indicator reads off. Nothing
// here fails. One thread only.

#include <memory>

namespace ruvo {

class XkbIndicators {
public:
    enum class Indicator { Kana, Caps, Num, Scroll };

    // display: the server's name as X clients take it (":0"); nullptr for
    // the one $DISPLAY names.
    explicit XkbIndicators(const char* display = nullptr);
    ~XkbIndicators();
    XkbIndicators(const XkbIndicators&) = delete;
    XkbIndicators& operator=(const XkbIndicators&) = delete;

    // False when never connected or the connection broke.
    bool IsConnected() const;
    // True when the server's keymap has that indicator.
    bool Has(Indicator indicator) const;
    // The state last reported by the server (off when absent).
    bool IsOn(Indicator indicator) const;

    // The connection's descriptor, readable when events have come; -1 when
    // not connected.
    int Fd() const;
    // Takes every event that has come; true when the indicators changed.
    bool ReadEvents();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    int m_index[4] = {-1, -1, -1, -1}; // XKB indicator number, by Indicator
    unsigned m_state = 0;              // one bit per XKB indicator number
};

} // namespace ruvo
