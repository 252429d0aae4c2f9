#pragma once
// One opening of a port's device with the port's stored settings, which any
// other thread can end at once (Cancel). A port's Open is one, and so is every
// attempt of its revival (PortRevival).
//
// Opening a serial server's port waits for the network: the name, the
// connection, the server's answers to the line settings. Cancel wakes each of
// those waits (the connection's waits poll a cancel descriptor; a device that
// is being configured is closed, which fails its exchanges at once), so that
// a Close of the port never waits for the network.
//
// Run is called once, on the thread that opens. Settings the device refuses
// do not fail the attempt: the device is returned, and settingError tells of
// the first refusal.

#include "base/Wakeup.h"
#include "base/WinTypes.h"
#include "port/CommRecords.h"
#include "port/PortError.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ruvo {

class PortDevice;

class OpenAttempt {
public:
    struct Settings {
        DCB dcb;
        COMMTIMEOUTS timeouts;
        // RTS and DTR as requested, when the attempt is to restore them.
        std::optional<bool> rts;
        std::optional<bool> dtr;
    };

    OpenAttempt(std::string path, WORD comNo);
    OpenAttempt(const OpenAttempt&) = delete;
    OpenAttempt& operator=(const OpenAttempt&) = delete;

    // The open and configured device, or nullptr with error filled (also when
    // cancelled: then Cancelled() is true and nothing is left open).
    std::shared_ptr<PortDevice> Run(const Settings& settings, PortError& error,
                                    PortError& settingError);
    void Cancel();
    bool Cancelled() const;

private:
    void Configure(PortDevice& device, const Settings& settings, PortError& settingError);

    const std::string m_path;
    const WORD m_comNo;
    Wakeup m_cancel;
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::shared_ptr<PortDevice> m_configuring; // guarded by m_mutex
};

} // namespace ruvo
