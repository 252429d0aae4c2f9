#pragma once
// Where the program installs the one implementation of a service that every
// layer calls (the message box service, the beep service): the installed
// service, or Default, the service's behaviour while none is installed.
//
// Install before any worker thread starts; the service is read atomically.
// Services are not owned. Nothing here fails.

#include <atomic>

namespace ruvo {

template <typename Service, typename Default> class ServiceRegistry {
public:
    constexpr ServiceRegistry() = default;

    void Install(Service* service) { m_installed.store(service); }
    Service* Installed() const { return m_installed.load(); }
    // The installed service, or the default one.
    Service& Current() const {
        static Default fallback;
        Service* service = m_installed.load();
        return service != nullptr ? *service : fallback;
    }

private:
    std::atomic<Service*> m_installed{nullptr};
};

} // namespace ruvo
