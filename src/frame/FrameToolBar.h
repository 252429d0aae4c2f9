#pragma once
// A tool bar of the main window built from command ids: its buttons are the
// command table's actions, so a button, its menu item and its state are one.
// The bar docks at the top edge only and can be dragged off to float.
//
// Positions count the separators as the bar's resource did: LoadButtons takes
// a layout of command ids with kSeparator for a gap, and ButtonAt/CommandAt
// answer by that position. A position out of range gives nullptr / -1.

#include "resources/MainFrameResources.h"

#include <QSize>
#include <QToolBar>

#include <vector>

class QActionGroup;

namespace ruvo {

class CommandTable;

class FrameToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kSeparator = ID_SEPARATOR;

    FrameToolBar(const QString& caption, QSize imageSize, QWidget* parent = nullptr);

    // Puts the buttons on the bar in the layout's order, each with the
    // picture of its command (the action is created in the table if needed).
    void LoadButtons(CommandTable& commands, const std::vector<int>& layout);

    int ButtonCount() const { return static_cast<int>(m_positions.size()); }
    QAction* ButtonAt(int position) const;
    int CommandAt(int position) const;
    // The position of a command's button; -1 when it is not on the bar.
    int PositionOf(int commandId) const;

    // Check-group style: the buttons first..last act as radio buttons.
    QActionGroup* SetCheckGroup(int first, int last);
    // Check-box style: the button stays pressed until pressed again.
    void SetCheckBox(int position);

private:
    std::vector<QAction*> m_positions;
    std::vector<int> m_commands;
};

} // namespace ruvo
