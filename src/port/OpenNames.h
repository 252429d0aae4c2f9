#pragma once
// The devices open in this program that can be open only once at a time: a
// loop plug's COM number, a serial server's port. Reserve fails for a name held
// until it is released.
//
// One owner for all of them, never destroyed: the port table is destroyed at
// exit, after any object another file could give it, and the ports it closes
// then still release their names here. Safe from any thread.

#include <mutex>
#include <set>
#include <string>

namespace ruvo {

class OpenNames {
public:
    bool Reserve(const std::string& name);
    void Release(const std::string& name);

private:
    std::mutex m_mutex;
    std::set<std::string> m_names;
};

OpenNames& OpenDeviceNames();

} // namespace ruvo
