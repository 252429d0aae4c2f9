#pragma once
// Carries what the port layer notices on its own to the operator: a device
// that went away while open and its return go to the status bar's message
// pane (worded by PortStatusText), and a change of the devices found (an
// adapter plugged in or pulled) refreshes the tool tips and prompts that name
// each COM number's device. An open of a server's port that takes longer than
// a moment (kConnectingMs) shows that it is connecting until it has ended,
// while the UI thread serves its event loop (CComPort runs the open off it); a
// pane that showed it goes back to the idle prompt, and whatever the port
// selection then tells of the open replaces that.
//
// Installed as the port event sink for its lifetime. Calls come from worker
// threads and are carried to the UI thread; nothing here blocks them.

#include "port/PortEvents.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace ruvo {

class PortSelection;

class PortEventsStatus : public QObject, public PortEventSink {
    Q_OBJECT
public:
    explicit PortEventsStatus(PortSelection& selection, QObject* parent = nullptr);
    ~PortEventsStatus() override;

    void PortLost(WORD portNo, const std::string& device, const std::string& reason) override;
    void PortBack(WORD portNo, const std::string& device) override;
    void PortConnecting(WORD portNo, const std::string& device) override;
    void PortConnectEnded(WORD portNo) override;
    // The devices found changed (any thread).
    void DevicesChanged();

    static constexpr int kConnectingMs = 300;

private:
    void Show(const std::string& textUtf8);

    PortSelection& m_selection;
    QTimer m_connecting; // a moment into an open of a server's port
    std::string m_connectingText;
    bool m_connectingShown = false;
};

} // namespace ruvo
