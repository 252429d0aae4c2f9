#pragma once
// The state an update handler gives one command: enabled, checked and the
// item's text. A handler changes only what it sets; the command table then
// applies the changes to the command's action (menu item and tool bar button
// alike). A command whose update handler leaves "enabled" alone is enabled.

#include <QString>

#include <optional>

namespace ruvo {

class CmdUI {
public:
    explicit CmdUI(int id) : m_id(id) {}

    int Id() const { return m_id; }

    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(bool on = true) { m_checked = on; }
    void SetText(const QString& text) { m_text = text; }

    const std::optional<bool>& Enabled() const { return m_enabled; }
    const std::optional<bool>& Checked() const { return m_checked; }
    const std::optional<QString>& Text() const { return m_text; }

private:
    int m_id;
    std::optional<bool> m_enabled;
    std::optional<bool> m_checked;
    std::optional<QString> m_text;
};

} // namespace ruvo
