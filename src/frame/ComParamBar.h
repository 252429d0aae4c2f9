#pragma once
// The COM parameter bar: a tool bar holding the controls of its dialog
// template, in the template's order: the "Main Port" label, the main port
// combo box (1000), the port status line (1001), the sub port label (1005) and
// combo box (1004), and the static 1002 that is never shown.
//
// Both combo boxes hold "1" to "24", so entry i stands for port i + 1; they
// are drop-down lists (no typing), whose opened lists show each number with
// its device (PortListDelegate). The sub port controls start hidden; they
// are plain child widgets of the bar's panel, so show()/hide() on them work;
// shown, they take their room from the status line (which then cuts the
// longest summaries), so the bar is no wider in line monitor mode.
// A double click on the status line emits paramStatusDoubleClicked(). The bar
// docks at the top edge only and can float.

#include <QToolBar>

class QComboBox;
class QLabel;

namespace ruvo {

class StatusLineLabel;

class CComParamBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kPortCount = 24;

    explicit CComParamBar(QWidget* parent = nullptr);

    // The panel that holds the controls (the dialog of the bar).
    QWidget* Panel() const { return m_panel; }
    QComboBox* MainPortCombo() const { return m_mainPort; }   // 1000
    QLabel* ParamStatusLabel() const;                         // 1001
    QLabel* SubPortLabel() const { return m_subPortLabel; }   // 1005
    QComboBox* SubPortCombo() const { return m_subPort; }     // 1004
    QLabel* MainWinStatic() const { return m_mainWinStatic; } // 1002
    // A control by its id (1000, 1001, 1002, 1004, 1005); nullptr for others.
    QWidget* Control(int id) const;

signals:
    void paramStatusDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* MakePortCombo(int id);
    void GiveRoomToSubPort();

    QWidget* m_panel;
    QLabel* m_mainPortLabel;
    QComboBox* m_mainPort;
    StatusLineLabel* m_paramStatus;
    QLabel* m_subPortLabel;
    QComboBox* m_subPort;
    QLabel* m_mainWinStatic;
    int m_nStatusWidth = 0; // the longest summary's width
};

} // namespace ruvo
