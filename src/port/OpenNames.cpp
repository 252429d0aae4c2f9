/*
 * Guards a set of names with a mutex and lets the insertion itself decide who holds a name.
 */
#include "port/OpenNames.h"

namespace ruvo {

bool OpenNames::Reserve(const std::string& name) {
    std::lock_guard lock(m_mutex);
    return m_names.insert(name).second;
}

void OpenNames::Release(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_names.erase(name);
}

OpenNames& OpenDeviceNames() {
    static OpenNames* names = new OpenNames;
    return *names;
}

} // namespace ruvo
