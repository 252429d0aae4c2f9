/*
 * Looks command ids up in two tables, one of actions and one of state updates; an id may stand in
 * either or both.
 */
#include "ui/CommandMap.h"

#include <utility>

namespace ruvo {

void CommandMap::On(int id, Handler handler) {
    // An empty function unregisters the id; if stored, it would throw when called.
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
}

void CommandMap::OnUpdate(int id, UpdateHandler update) {
    if (update)
        m_updates[id] = std::move(update);
    else
        m_updates.erase(id);
}

void CommandMap::Remove(int id) {
    m_handlers.erase(id);
    m_updates.erase(id);
}

bool CommandMap::OnCmdMsg(int id) {
    auto it = m_handlers.find(id);
    if (it == m_handlers.end())
        return false;
    // A copy, so that a handler may re-register itself while it runs.
    Handler handler = it->second;
    handler();
    return true;
}

bool CommandMap::OnUpdateCmd(int id, CmdUI& ui) {
    auto it = m_updates.find(id);
    if (it != m_updates.end()) {
        UpdateHandler update = it->second;
        update(ui);
        return true;
    }
    // Without an update function ui stays untouched, and the result only says whether the id has a
    // handler here.
    return m_handlers.count(id) != 0;
}

} // namespace ruvo
