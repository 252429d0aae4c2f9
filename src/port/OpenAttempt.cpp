/*
 * Opens a port and restores its saved settings while another thread may cancel at either stage.
 * Run opens the device, publishes it in m_configuring, configures it and hands it over; Cancel
 * sets m_cancelled, signals the descriptor given to the open and closes a published device.
 */
#include "port/OpenAttempt.h"

#include "port/PortDevice.h"

#include <cerrno>
#include <utility>

namespace ruvo {

OpenAttempt::OpenAttempt(std::string path, WORD comNo) : m_path(std::move(path)), m_comNo(comNo) {}

std::shared_ptr<PortDevice> OpenAttempt::Run(const Settings& settings, PortError& error,
                                             PortError& settingError) {
    std::shared_ptr<PortDevice> device = OpenPortDevice(m_path, m_comNo, error, m_cancel.Fd());
    {
        // Publishing and cancelling share the lock, so no device slips through: a Cancel that came
        // first makes Run close it below, a later one finds it in m_configuring.
        std::lock_guard lock(m_mutex);
        if (!m_cancelled) {
            m_configuring = device;
        }
    }
    if (device && Cancelled()) {
        PortError ignored;
        device->Close(ignored);
        device.reset();
    }
    if (!device) {
        if (Cancelled()) {
            error = MakeOsError(ECANCELED, m_path + ": the port was closed while opening");
        }
        return nullptr;
    }
    Configure(*device, settings, settingError);
    // Withdrawing the device and testing the flag under one lock settles who owns it: a Cancel
    // after this no longer closes it.
    std::lock_guard lock(m_mutex);
    m_configuring.reset();
    if (m_cancelled) {
        // Cancel has closed it.
        error = MakeOsError(ECANCELED, m_path + ": the port was closed while opening");
        return nullptr;
    }
    return device;
}

void OpenAttempt::Configure(PortDevice& device, const Settings& settings, PortError& settingError) {
    PortError error;
    // A failed setting does not fail the open; settingError keeps the first failure.
    const auto keepFirst = [&](bool ok) {
        if (!ok && !settingError.IsError()) {
            settingError = error;
        }
    };
    keepFirst(device.Apply(settings.dcb, error));
    keepFirst(device.SetTimeouts(settings.timeouts, error));
    // Lines are restored as well as the device can: one without modem lines
    // has none to restore.
    if (settings.rts) {
        device.SendLine(ModemLine::Rts, *settings.rts, error);
    }
    if (settings.dtr) {
        device.SendLine(ModemLine::Dtr, *settings.dtr, error);
    }
}

void OpenAttempt::Cancel() {
    std::shared_ptr<PortDevice> device;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        device = m_configuring;
    }
    m_cancel.Signal();
    if (device) {
        PortError ignored;
        device->Close(ignored);
    }
}

bool OpenAttempt::Cancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

} // namespace ruvo
