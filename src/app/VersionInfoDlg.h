#pragma once
// The version information dialog of the Help menu: the application icon, the
// text "Ruvo Version 1.2" and an OK button, captioned "Ruvoのﾊﾞｰｼﾞｮﾝ情報". It
// has no state; the About command builds it, runs it modally and drops it.

#include <QDialog>

class QLabel;
class QPushButton;

namespace ruvo {

class CVersionInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CVersionInfoDlg(QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return m_version; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QLabel* m_version;
    QPushButton* m_ok;
};

} // namespace ruvo
