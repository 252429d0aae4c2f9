#pragma once
// Notices serial devices coming and going while the program runs, and has the
// port map look again when they do, so an adapter plugged in later gets its
// COM number at once.
//
// With udev running, its netlink events for the tty subsystem are used
// (libudev): they come after udev has made the /dev/serial/by-id names. Where
// udev is missing (a container, a minimal system), the device directory
// itself is watched with inotify for tty nodes being made and removed. Either
// way the thread sleeps in poll on the event descriptor and a wake-up
// descriptor, with no time-out: no device change, no wake-up.
//
// `changed` runs on the watcher's thread after a rescan changed what the map
// finds; it must not block for long. Nothing here fails loudly: a watcher that
// can use neither source watches nothing (Source() says None).

#include <functional>
#include <string>
#include <thread>

struct udev;
struct udev_monitor;

namespace ruvo {

class PortMap;

class DeviceWatcher {
public:
    enum class Source { None, Udev, Directory };

    // devDir is the directory watched without udev; useUdev false forces
    // that (tests).
    DeviceWatcher(PortMap& map, std::function<void()> changed, std::string devDir = "/dev",
                  bool useUdev = true);
    ~DeviceWatcher(); // ends the thread
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    Source Using() const { return m_source; }

private:
    bool StartUdev();
    bool StartDirectory(const std::string& devDir);
    void Run();
    bool DrainEvents(); // true when an event may concern a serial device

    PortMap& m_map;
    std::function<void()> m_changed;
    Source m_source = Source::None;
    int m_eventFd = -1; // udev monitor or inotify descriptor
    int m_wakeFd = -1;
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    std::thread m_thread;
};

} // namespace ruvo
