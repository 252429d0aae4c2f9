#pragma once
// The signal status bar: six lamps for the modem lines of the main port, the
// inputs CTS, DSR, RNG and RSD (RLSD), a wider gap, then the outputs RTS and
// DTR, each a CColorStatic of 18 x 12 dialog units at the template's places.
// While the pointer rests on a lamp the status bar shows its prompt. A lamp is
// red on green when on, white on dark grey when off; all six start off.
//
// The modem status thread sets the input lamps through SetLamp (LampSink.h)
// from its own thread: the new state is kept and, when it differs from the
// one asked for before, the UI thread is asked once to repaint the lamps that
// changed, so the worker never touches a widget and never waits, and an
// unchanged line costs the UI thread nothing.
// A click on RTS or DTR flips the state the main port remembers for that line,
// sets the line and the lamp (a port that is not open still flips the state
// and the lamp). The bar registers itself as the program's one lamp sink while
// it lives.

#include "receive/LampSink.h"

#include <QWidget>

#include <array>
#include <atomic>

namespace ruvo {

class CColorStatic;

class CSignalStatusBar : public QWidget, public LampSink {
    Q_OBJECT
public:
    explicit CSignalStatusBar(QWidget* parent = nullptr);
    ~CSignalStatusBar() override;

    // Any thread.
    void SetLamp(ModemLamp lamp, bool on) override;

    // ---- UI thread ----
    CColorStatic* Lamp(ModemLamp lamp) const;
    // What the lamp shows now.
    bool IsLampOn(ModemLamp lamp) const;
    // The clicks on lamps 1145 and 1146.
    void OnLampRts();
    void OnLampDtr();

    static QColor OnText() { return {255, 0, 0}; }
    static QColor OnBack() { return {0, 255, 0}; }
    static QColor OffText() { return {255, 255, 255}; }
    static QColor OffBack() { return {80, 80, 80}; }

private:
    void ApplyRequested();
    void ShowLamp(ModemLamp lamp, bool on);

    // Members in the template's order.
    CColorStatic* m_lampCTS;
    CColorStatic* m_lampDSR;
    CColorStatic* m_lampRNG;
    CColorStatic* m_lampRSD;
    CColorStatic* m_lampRTS;
    CColorStatic* m_lampDTR;
    std::array<bool, MODEM_LAMP_COUNT> m_shown{}; // what each lamp shows (UI thread)
    // The newest state asked for each lamp, from any thread.
    std::array<std::atomic<bool>, MODEM_LAMP_COUNT> m_requested{};
    std::atomic<bool> m_applyPosted{false};
};

} // namespace ruvo
