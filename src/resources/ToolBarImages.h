#pragma once
// The pictures of the tool bar buttons, drawn with
// QPainter when first asked for (no image files, no borrowed artwork). Each
// button picture is drawn at twice its size for high-density screens.
//
// ToolBarIcon returns a null icon for a command that has no picture of its
// own; the display forms' buttons are labels their forms name
// (ToolBarLabel.h), drawn by ToolBarLabelIcon.

#include <QIcon>
#include <QSize>

namespace ruvo {

struct ToolBarLabel;

// Button image size of a tool bar resource: 21 x 15 for the main tool bar
// (IDR_MAINFRAME), 25 x 15 for the communication mode bar (IDR_COMMMODE_BAR).
QSize ToolBarImageSize(int toolBarResource);

// The picture of a command's tool bar button, in the image size of its bar.
QIcon ToolBarIcon(int commandId, QSize size);
// A labelled button's picture in the image size of its bar.
QIcon ToolBarLabelIcon(const ToolBarLabel& label, QSize size);

} // namespace ruvo
