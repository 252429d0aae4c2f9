/*
 * Lays out six modem-line lamps from dialog units and keeps them in step with requests from
 * several threads. SetLamp records the wanted state in an atomic array; on the UI thread it paints
 * at once, elsewhere it queues ApplyRequested, which reads the array and repaints through
 * ShowLamp. Clicks on RTS and DTR set the port's line and then use SetLamp as well. The widget
 * registers as lamp sink only after its lamps exist.
 */
#include "frame/SignalStatusBar.h"

#include "port/ComPort.h"
#include "resources/CommandIds.h"
#include "resources/StringTable.h"
#include "ui/ColorStatic.h"
#include "ui/PaneFont.h"

#include <QFontMetrics>
#include <QThread>

namespace ruvo {

namespace {

struct LampPlace {
    int id;
    const char* caption;
    int left; // dialog units
};

// Template 103: 143 x 15 units, lamps 18 x 12 units at top 2.
constexpr LampPlace kPlaces[MODEM_LAMP_COUNT] = {
    {IDC_LAMP_CTS, "CTS", 5},  {IDC_LAMP_DSR, "DSR", 25}, {IDC_LAMP_RNG, "RNG", 45},
    {IDC_LAMP_RSD, "RSD", 65}, {IDC_LAMP_RTS, "RTS", 91}, {IDC_LAMP_DTR, "DTR", 111}};
// The last lamp ends at 111 + 18 = 129 units across and 2 + 12 = 14 down, inside the template's
// 143 x 15.
constexpr int kTemplateWidth = 143;
constexpr int kTemplateHeight = 15;
constexpr int kLampWidth = 18;
constexpr int kLampHeight = 12;
constexpr int kLampTop = 2;

// Dialog units of a font as a dialog template measures them: a quarter of the
// average character width across, an eighth of the character height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        const int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The sample has 52 letters, so dividing by 26 gives twice the average width, and adding 1
        // before halving rounds it: 338 pixels give 13, then 7.
        m_baseX = (letters / 26 + 1) / 2;
        m_baseY = metrics.height();
    }
    // Half the divisor is added to round to the nearest pixel: with a base of 6, 18 units give 110
    // / 4 = 27.
    int X(int units) const { return (units * m_baseX + 2) / 4; }
    int Y(int units) const { return (units * m_baseY + 4) / 8; }

private:
    int m_baseX;
    int m_baseY;
};

int Index(ModemLamp lamp) {
    return static_cast<int>(lamp);
}

} // namespace

CSignalStatusBar::CSignalStatusBar(QWidget* parent) : QWidget(parent) {
    // The template's font: 9 point "MS PGothic" or its metric twin.
    const QFont font = DialogFont();
    setFont(font);
    const DialogUnits units(font);
    // The order must match kPlaces, since one index picks both the place and the member to fill.
    CColorStatic** members[MODEM_LAMP_COUNT] = {&m_lampCTS, &m_lampDSR, &m_lampRNG,
                                                &m_lampRSD, &m_lampRTS, &m_lampDTR};
    for (int i = 0; i < MODEM_LAMP_COUNT; ++i) {
        const LampPlace& place = kPlaces[i];
        auto* lamp = new CColorStatic(QString::fromLatin1(place.caption), this);
        lamp->setProperty("ruvoControlId", place.id);
        lamp->setStatusTip(LoadResString(place.id));
        lamp->setGeometry(units.X(place.left), units.Y(kLampTop), units.X(kLampWidth),
                          units.Y(kLampHeight));
        // The off colours are set directly because m_shown starts false and ShowLamp would skip an
        // unchanged state.
        lamp->SetColors(OffText(), OffBack());
        *members[i] = lamp;
    }
    setFixedSize(units.X(kTemplateWidth), units.Y(kTemplateHeight));
    connect(m_lampRTS, &CColorStatic::clicked, this, &CSignalStatusBar::OnLampRts);
    connect(m_lampDTR, &CColorStatic::clicked, this, &CSignalStatusBar::OnLampDtr);
    SetLampSink(this);
}

CSignalStatusBar::~CSignalStatusBar() {
    UnsetLampSink(this);
}

void CSignalStatusBar::SetLamp(ModemLamp lamp, bool on) {
    const bool changed = m_requested[static_cast<std::size_t>(Index(lamp))].exchange(on) != on;
    if (QThread::currentThread() == thread()) {
        ShowLamp(lamp, on);
        return;
    }
    // The thread sets the same states at every pass: only a change costs the
    // UI thread a wake-up.
    if (changed && !m_applyPosted.exchange(true)) {
        QMetaObject::invokeMethod(this, &CSignalStatusBar::ApplyRequested, Qt::QueuedConnection);
    }
}

void CSignalStatusBar::ApplyRequested() {
    // The flag is cleared before the states are read. A change during the loop can then queue
    // another pass; clearing it afterwards could lose that change.
    m_applyPosted.store(false);
    for (int i = 0; i < MODEM_LAMP_COUNT; ++i) {
        ShowLamp(static_cast<ModemLamp>(i), m_requested[static_cast<std::size_t>(i)].load());
    }
}

void CSignalStatusBar::ShowLamp(ModemLamp lamp, bool on) {
    bool& shown = m_shown[static_cast<std::size_t>(Index(lamp))];
    if (shown == on) {
        return;
    }
    shown = on;
    Lamp(lamp)->SetColors(on ? OnText() : OffText(), on ? OnBack() : OffBack());
}

CColorStatic* CSignalStatusBar::Lamp(ModemLamp lamp) const {
    switch (lamp) {
    case ModemLamp::Cts:
        return m_lampCTS;
    case ModemLamp::Dsr:
        return m_lampDSR;
    case ModemLamp::Rng:
        return m_lampRNG;
    case ModemLamp::Rsd:
        return m_lampRSD;
    case ModemLamp::Rts:
        return m_lampRTS;
    case ModemLamp::Dtr:
        // Dtr leaves the switch for the final return, so every path yields a lamp.
        break;
    }
    return m_lampDTR;
}

bool CSignalStatusBar::IsLampOn(ModemLamp lamp) const {
    return m_shown[static_cast<std::size_t>(Index(lamp))];
}

void CSignalStatusBar::OnLampRts() {
    CComPort& port = GetComPort(GetMainComNo());
    // The exclusive or flips the lowest bit: 0 becomes 1 and 1 becomes 0.
    const BOOL next = port.GetRts() ^ 1;
    port.SetRts(next);
    SetLamp(ModemLamp::Rts, next != 0);
}

void CSignalStatusBar::OnLampDtr() {
    CComPort& port = GetComPort(GetMainComNo());
    const BOOL next = port.GetDtr() ^ 1;
    port.SetDtr(next);
    SetLamp(ModemLamp::Dtr, next != 0);
}

} // namespace ruvo
