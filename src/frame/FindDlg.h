#pragma once
// The find dialog ("検索"): the text to look for, or a byte sequence written
// as hexadecimal ("0D 0A"), whether case counts (ASCII letters; not for
// bytes, which match only themselves) and the direction. "次を検索" closes
// it with the query (accept); OK stays disabled while the text is empty or
// not hexadecimal when it has to be.

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ruvo {

class CFindDlg : public QDialog {
    Q_OBJECT
public:
    struct Query {
        QString text;
        bool hex = false;       // text is a byte sequence in hexadecimal
        bool matchCase = false; // ASCII letters match only their own case
        bool forward = true;
        bool operator==(const Query&) const = default;
    };

    explicit CFindDlg(const Query& query, QWidget* parent = nullptr);

    Query Result() const;
    bool IsInputValid() const;

    QLineEdit* TextEdit() const { return m_text; }
    QCheckBox* HexCheck() const { return m_hex; }
    QCheckBox* CaseCheck() const { return m_case; }
    QRadioButton* UpRadio() const { return m_up; }
    QRadioButton* DownRadio() const { return m_down; }
    QPushButton* FindButton() const;

private:
    void UpdateControls();

    QLineEdit* m_text;
    QCheckBox* m_hex;
    QCheckBox* m_case;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QDialogButtonBox* m_buttons;
};

} // namespace ruvo
