/*
 * Builds the bar's controls on one panel, tags them with their control ids and trades width
 * between the status line and the sub port controls. An event filter on the sub port label and
 * combo box notices when either is shown or hidden and calls GiveRoomToSubPort(), which recomputes
 * the status line's minimum width from the full width measured in the constructor. Control() finds
 * the same widgets by id.
 */
#include "frame/ComParamBar.h"

#include "frame/PortListDelegate.h"
#include "frame/StatusLineLabel.h"
#include "resources/CommandIds.h"
#include "resources/StringTable.h"
#include "resources/Utf8Text.h"
#include "ui/PaneFont.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace ruvo {

namespace {

const char* const kControlIdProperty = "ruvoControlId";

// Prompt "status\ntool tip" of a control onto its widget.
void SetPrompt(QWidget* widget, int id) {
    const QString prompt = LoadResString(id);
    const qsizetype newline = prompt.indexOf(QLatin1Char('\n'));
    // Without a newline the whole prompt is the status tip and the tool tip stays unset.
    widget->setStatusTip(newline < 0 ? prompt : prompt.left(newline));
    if (newline >= 0)
        widget->setToolTip(prompt.mid(newline + 1));
}

} // namespace

// Members are initialised in the order the class declares them. m_panel has to stay first, because
// the labels and MakePortCombo() take it as their parent.
CComParamBar::CComParamBar(QWidget* parent)
    : QToolBar(QStringLiteral(" COM Parameter Setting"), parent), m_panel(new QWidget(this)),
      m_mainPortLabel(new QLabel(QStringLiteral("Main Port"), m_panel)),
      m_mainPort(MakePortCombo(IDC_MAIN_PORT)),
      m_paramStatus(new StatusLineLabel(QStringLiteral(" Invalid Com Port !!"), m_panel)),
      m_subPortLabel(new QLabel(QStringLiteral("Sub Port"), m_panel)),
      m_subPort(MakePortCombo(IDC_SUB_PORT)),
      m_mainWinStatic(new QLabel(QStringLiteral("Static"), m_panel)) {
    setAllowedAreas(Qt::TopToolBarArea);
    setMovable(true);
    setFloatable(true);

    // The template's font: 9 point "MS PGothic" or its metric twin.
    QFont font = PaneFont();
    font.setPointSize(9);
    m_panel->setFont(font);

    m_paramStatus->setProperty(kControlIdProperty, IDC_PARAM_STATUS);
    m_paramStatus->setFrameShape(QFrame::Panel);
    m_paramStatus->setFrameShadow(QFrame::Sunken);
    // Measured after the panel's font is set, since the label inherits that font. The result stays
    // the fixed starting point for GiveRoomToSubPort(), so repeated showing and hiding adds up no
    // error.
    m_nStatusWidth = m_paramStatus->fontMetrics().horizontalAdvance(
        U(u8" Baud= 115200,  Data= 8,  Parity= ｽﾍﾟｰｽ,  Stop= 1.5,  Flow= ﾊｰﾄﾞ "));
    m_paramStatus->setMinimumWidth(m_nStatusWidth);
    m_paramStatus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    SetPrompt(m_paramStatus, IDC_PARAM_STATUS);
    connect(m_paramStatus, &StatusLineLabel::doubleClicked, this,
            &CComParamBar::paramStatusDoubleClicked);

    m_subPortLabel->setProperty(kControlIdProperty, IDC_SUB_PORT_LABEL);
    // Either of its texts fits, so that a failed open does not widen the bar.
    m_subPortLabel->setMinimumWidth(
        std::max(m_subPortLabel->fontMetrics().horizontalAdvance(QStringLiteral("Sub Port")),
                 m_subPortLabel->fontMetrics().horizontalAdvance(QStringLiteral("XXXXXX"))));
    m_mainWinStatic->setProperty(kControlIdProperty, IDC_MAINWIN_STATIC);
    SetPrompt(m_mainWinStatic, IDC_MAINWIN_STATIC);
    SetPrompt(m_mainPort, IDC_MAIN_PORT);

    auto* layout = new QHBoxLayout(m_panel);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(6);
    layout->addWidget(m_mainPortLabel);
    layout->addWidget(m_mainPort);
    layout->addWidget(m_paramStatus, 1);
    layout->addSpacing(6);
    layout->addWidget(m_subPortLabel);
    layout->addWidget(m_subPort);
    layout->addWidget(m_mainWinStatic);

    // Hidden before the event filter is installed, so these first calls do not reach
    // GiveRoomToSubPort().
    m_subPortLabel->hide();
    m_subPort->hide();
    m_mainWinStatic->hide();
    m_subPortLabel->installEventFilter(this);
    m_subPort->installEventFilter(this);
    addWidget(m_panel);
}

bool CComParamBar::eventFilter(QObject* watched, QEvent* event) {
    // These two events are sent when a control itself is shown or hidden, even while the bar is
    // not on screen, so the width is already right when the bar appears. The event is passed on to
    // the base class in either case.
    if ((watched == m_subPortLabel || watched == m_subPort) &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        GiveRoomToSubPort();
    }
    return QToolBar::eventFilter(watched, event);
}

void CComParamBar::GiveRoomToSubPort() {
    // The sub port controls take their room from the status line, so that
    // showing them never widens the bar, and with it the main window.
    const int spacing = m_panel->layout()->spacing();
    int room = 0;
    // isHidden() asks for the control's own state; isVisible() would also be false whenever the
    // bar or the window is not shown. The label and the combo box are counted separately, as each
    // can be shown alone.
    if (!m_subPortLabel->isHidden())
        room += m_subPortLabel->minimumWidth() + spacing;
    if (!m_subPort->isHidden())
        room += m_subPort->minimumSizeHint().width() + spacing;
    // With a full width of 400, a label of 60, a combo box of 50 and a spacing of 6, room is 66 +
    // 56 = 122 and the status line keeps 278. The floor of 0 covers a room larger than the full
    // width.
    m_paramStatus->setMinimumWidth(std::max(m_nStatusWidth - room, 0));
}

// Runs from the constructor's initialiser list, so it may use m_panel but no member declared after
// it. Adding the first entry to an empty combo box selects it, which is why the index is reset to
// -1 only after the loop.
QComboBox* CComParamBar::MakePortCombo(int id) {
    auto* combo = new QComboBox(m_panel);
    combo->setProperty(kControlIdProperty, id);
    combo->setEditable(false);
    combo->setMaxVisibleItems(kPortCount);
    for (int n = 1; n <= kPortCount; ++n)
        combo->addItem(QString::number(n));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    new PortListDelegate(combo);
    // No port is selected until the start-up selection picks one.
    combo->setCurrentIndex(-1);
    return combo;
}

// Defined here because the header only forward declares StatusLineLabel, and the conversion to
// QLabel needs the full type.
QLabel* CComParamBar::ParamStatusLabel() const {
    return m_paramStatus;
}

QWidget* CComParamBar::Control(int id) const {
    switch (id) {
    case IDC_MAIN_PORT:
        return m_mainPort;
    case IDC_PARAM_STATUS:
        return m_paramStatus;
    case IDC_MAINWIN_STATIC:
        return m_mainWinStatic;
    case IDC_SUB_PORT:
        return m_subPort;
    case IDC_SUB_PORT_LABEL:
        return m_subPortLabel;
    default:
        // Callers must expect null for an id that is not one of the bar's controls.
        return nullptr;
    }
}

} // namespace ruvo
