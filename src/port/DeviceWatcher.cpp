/*
 * The constructor picks one event source, udev first with the inotify directory watch as fallback,
 * and starts a thread only when both a source and the wake-up descriptor exist. The thread sleeps
 * in poll, drains what woke it, and runs the callback only when the drain and then the map's
 * rescan both report something. The destructor wakes and joins the thread before it frees what the
 * thread was polling. m_monitor doubles as the mark of which source is in use.
 */
#include "port/DeviceWatcher.h"

#include "port/PortMap.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace ruvo {

namespace {

// udev's daemon is running only where its control socket exists; a monitor
// made without it would never hear anything.
bool UdevRunning() {
    return ::access("/run/udev/control", F_OK) == 0;
}

} // namespace

DeviceWatcher::DeviceWatcher(PortMap& map, std::function<void()> changed, std::string devDir,
                             bool useUdev)
    : m_map(map), m_changed(std::move(changed)) {
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        return;
    }
    if (useUdev && UdevRunning() && StartUdev()) {
        m_source = Source::Udev;
    } else if (StartDirectory(devDir)) {
        m_source = Source::Directory;
    } else {
        return;
    }
    // Started last, since Run reads the descriptors and the monitor that the lines above have just
    // set up.
    m_thread = std::thread([this] { Run(); });
}

DeviceWatcher::~DeviceWatcher() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    // In udev mode m_eventFd belongs to the monitor and goes with it, so only an inotify
    // descriptor is closed here.
    if (m_monitor != nullptr) {
        udev_monitor_unref(m_monitor);
    } else if (m_eventFd >= 0) {
        ::close(m_eventFd);
    }
    if (m_udev != nullptr) {
        udev_unref(m_udev);
    }
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

bool DeviceWatcher::StartUdev() {
    m_udev = udev_new();
    if (m_udev == nullptr) {
        return false;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (m_monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        // Everything is undone before failing, because DrainEvents and the destructor go by
        // m_monitor: left set, it would have them treat the inotify descriptor as udev's.
        if (m_monitor != nullptr) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
        udev_unref(m_udev);
        m_udev = nullptr;
        return false;
    }
    m_eventFd = udev_monitor_get_fd(m_monitor);
    return true;
}

bool DeviceWatcher::StartDirectory(const std::string& devDir) {
    m_eventFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_eventFd < 0) {
        return false;
    }
    if (::inotify_add_watch(m_eventFd, devDir.c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
        ::close(m_eventFd);
        m_eventFd = -1;
        return false;
    }
    return true;
}

bool DeviceWatcher::DrainEvents() {
    if (m_monitor != nullptr) {
        bool any = false;
        while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
            any = true;
            udev_device_unref(device);
        }
        return any;
    }
    // Only tty nodes matter; /dev sees every other device come and go too.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool serial = false;
    for (;;) {
        const ssize_t r = ::read(m_eventFd, buffer, sizeof buffer);
        if (r <= 0) {
            return serial;
        }
        // Records vary in length: each is a fixed header plus event->len bytes of padded name, so
        // the step must add both.
        for (ssize_t at = 0; at < r;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::strncmp(event->name, "tty", 3) == 0) {
                serial = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void DeviceWatcher::Run() {
    for (;;) {
        pollfd fds[2] = {{m_eventFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) {
            return; // the source is gone; nothing more will come
        }
        // The source is read empty first, or poll would return again at once; a burst of events
        // then costs one rescan.
        if (DrainEvents() && m_map.Rescan() && m_changed) {
            m_changed();
        }
    }
}

} // namespace ruvo
