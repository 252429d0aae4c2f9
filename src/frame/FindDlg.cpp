#include "frame/FindDlg.h"

#include "edit/ByteFind.h"
#include "resources/Utf8Text.h"
#include "ui/PaneFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ruvo {

CFindDlg::CFindDlg(const Query& query, QWidget* parent)
    : QDialog(parent), m_text(new QLineEdit(this)),
      m_hex(new QCheckBox(U(u8"16進で指定する (例: 0D 0A)(&X)"), this)),
      m_case(new QCheckBox(U(u8"大文字と小文字を区別する(&C)"), this)),
      m_up(new QRadioButton(U(u8"上へ(&U)"), this)),
      m_down(new QRadioButton(U(u8"下へ(&D)"), this)), m_buttons(new QDialogButtonBox(this)) {
    setWindowTitle(U(u8"検索"));
    setFont(DialogFont());

    m_text->setText(query.text);
    m_text->selectAll();
    m_hex->setChecked(query.hex);
    m_case->setChecked(query.matchCase);
    (query.forward ? m_down : m_up)->setChecked(true);

    QPushButton* find = m_buttons->addButton(U(u8"次を検索(&F)"), QDialogButtonBox::AcceptRole);
    find->setDefault(true);
    m_buttons->addButton(U(u8"ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_text, &QLineEdit::textChanged, this, &CFindDlg::UpdateControls);
    connect(m_hex, &QCheckBox::toggled, this, &CFindDlg::UpdateControls);

    auto* label = new QLabel(U(u8"検索する文字列(&N):"), this);
    label->setBuddy(m_text);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(label);
    textRow->addWidget(m_text, 1);

    auto* direction = new QGroupBox(U(u8"検索する方向"), this);
    auto* radios = new QHBoxLayout(direction);
    radios->addWidget(m_up);
    radios->addWidget(m_down);
    auto* options = new QVBoxLayout;
    options->addWidget(m_hex);
    options->addWidget(m_case);
    auto* lower = new QHBoxLayout;
    lower->addLayout(options, 1);
    lower->addWidget(direction);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(textRow);
    layout->addLayout(lower);
    layout->addWidget(m_buttons);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 36);
    UpdateControls();
}

CFindDlg::Query CFindDlg::Result() const {
    Query query;
    query.text = m_text->text();
    query.hex = m_hex->isChecked();
    query.matchCase = m_case->isChecked();
    query.forward = m_down->isChecked();
    return query;
}

bool CFindDlg::IsInputValid() const {
    if (m_text->text().isEmpty())
        return false;
    return !m_hex->isChecked() || ByteFind::ParseHex(m_text->text().toStdString()).has_value();
}

QPushButton* CFindDlg::FindButton() const {
    for (QAbstractButton* button : m_buttons->buttons()) {
        if (m_buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return static_cast<QPushButton*>(button);
    }
    return nullptr;
}

void CFindDlg::UpdateControls() {
    // Bytes match only themselves.
    m_case->setEnabled(!m_hex->isChecked());
    FindButton()->setEnabled(IsInputValid());
}

} // namespace ruvo
