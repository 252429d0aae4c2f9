#pragma once
// The port-parameters dialog: the configuration dialog of a port, over the
// line settings stored in its DCB. Baud rate from a list or typed (any whole
// number from 1 to 4294967295), data bits 5 to 8, the five parities, stop bits
// 1, 1.5 or 2, and flow control none, XON/XOFF or hardware (RTS/CTS).
//
// The dialog edits a copy; Result() gives the DCB with the chosen values, all
// other fields as they were. A stored value the line cannot have (a DCB read
// from a hand-edited settings file) is shown as the default choice of its
// list, so confirming the dialog always yields settings the line can take.
// OK stays disabled while the typed baud rate is not a valid number.
//
// QtPortConfigDialog makes it the configuration dialog of every port.

#include "base/WinTypes.h"
#include "port/CommRecords.h"
#include "port/FlowControl.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QPushButton;

namespace ruvo {

class CPortParamDlg : public QDialog {
    Q_OBJECT
public:
    CPortParamDlg(WORD portNo, const DCB& dcb, QWidget* parent = nullptr);

    DCB Result() const;
    // True while the baud rate field holds a valid rate.
    bool IsInputValid() const;
    // Puts the default line settings (9600, 8, none, 1, none) into the fields.
    void RestoreDefaults();

    QComboBox* BaudCombo() const { return m_baud; }
    QComboBox* DataBitsCombo() const { return m_dataBits; }
    QComboBox* ParityCombo() const { return m_parity; }
    QComboBox* StopBitsCombo() const { return m_stopBits; }
    QComboBox* FlowCombo() const { return m_flow; }
    QPushButton* OkButton() const;

    // Flow control choices, in the order of the list; the values of GetFlowKind
    // (port/FlowControl.h).
    enum Flow { FlowNone = FLOW_NONE, FlowXonXoff = FLOW_XON_XOFF, FlowHardware = FLOW_HARDWARE };
    static int FlowOf(const DCB& dcb);
    static void SetFlow(DCB& dcb, int flow);

private:
    void Load(const DCB& dcb);
    void UpdateOk();

    WORD m_portNo;
    DCB m_dcb;
    QComboBox* m_baud;
    QComboBox* m_dataBits;
    QComboBox* m_parity;
    QComboBox* m_stopBits;
    QComboBox* m_flow;
    QDialogButtonBox* m_buttons;
};

} // namespace ruvo
