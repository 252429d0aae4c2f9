#include "frame/FrameToolBar.h"

#include "frame/CommandTable.h"
#include "resources/StringTable.h"
#include "resources/ToolBarImages.h"

#include <QAction>
#include <QActionGroup>

#include <algorithm>

namespace ruvo {

FrameToolBar::FrameToolBar(const QString& caption, QSize imageSize, QWidget* parent)
    : QToolBar(caption, parent) {
    setAllowedAreas(Qt::TopToolBarArea);
    setMovable(true);
    setFloatable(true);
    setIconSize(imageSize);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void FrameToolBar::LoadButtons(CommandTable& commands, const std::vector<int>& layout) {
    for (int id : layout) {
        QAction* action = nullptr;
        if (id == kSeparator) {
            action = addSeparator();
        } else {
            action = commands.AddCommand(id, MenuCaption(id), LoadResString(id));
            if (action->icon().isNull()) {
                action->setIcon(ToolBarIcon(id, iconSize()));
                // The menus keep to their texts.
                action->setIconVisibleInMenu(false);
            }
            addAction(action);
        }
        m_positions.push_back(action);
        m_commands.push_back(id);
    }
}

QAction* FrameToolBar::ButtonAt(int position) const {
    if (position < 0 || position >= ButtonCount())
        return nullptr;
    return m_positions[static_cast<size_t>(position)];
}

int FrameToolBar::CommandAt(int position) const {
    if (position < 0 || position >= ButtonCount())
        return -1;
    return m_commands[static_cast<size_t>(position)];
}

int FrameToolBar::PositionOf(int commandId) const {
    const auto found = std::find(m_commands.begin(), m_commands.end(), commandId);
    return found == m_commands.end() ? -1 : static_cast<int>(found - m_commands.begin());
}

QActionGroup* FrameToolBar::SetCheckGroup(int first, int last) {
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (int position = first; position <= last; ++position) {
        // CommandAt gives -1 out of range, so this test also guarantees that ButtonAt returns an
        // action here.
        if (CommandAt(position) > 0) {
            QAction* action = ButtonAt(position);
            action->setCheckable(true);
            group->addAction(action);
        }
    }
    return group;
}

void FrameToolBar::SetCheckBox(int position) {
    if (CommandAt(position) > 0)
        ButtonAt(position)->setCheckable(true);
}

} // namespace ruvo
