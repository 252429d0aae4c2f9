#pragma once
// A command target made of handler functions, the message map of one object:
//   map.On(ID_MAIN_CLEAR, [this] { ClearMainWindow(); });
//   map.OnUpdate(ID_MAIN_CLEAR, [this](CmdUI& ui) { ui.Enable(!SendTextEmpty()); });
// Registering again for the same id replaces the earlier function. Ranges are
// registered one id at a time.

#include "ui/CmdUI.h"
#include "ui/CommandTarget.h"

#include <functional>
#include <unordered_map>

namespace ruvo {

class CommandMap : public CommandTarget {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CmdUI&)>;

    void On(int id, Handler handler);
    void OnUpdate(int id, UpdateHandler update);
    void Remove(int id); // both functions of the id

    bool HasHandler(int id) const { return m_handlers.count(id) != 0; }

    bool OnCmdMsg(int id) override;
    bool OnUpdateCmd(int id, CmdUI& ui) override;

private:
    std::unordered_map<int, Handler> m_handlers;
    std::unordered_map<int, UpdateHandler> m_updates;
};

} // namespace ruvo
