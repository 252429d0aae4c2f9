/*
 * Shows the received bytes under a view's selection as hexadecimal text in a modal dialog.
 * ShowSelectionHex turns view positions into byte indexes, has the channel prepare the text and
 * stores the frame's flag. Only then does it build the dialog, whose constructor picks the channel
 * through ChosenChannel and keeps its own copy of the text. An event filter on the hexadecimal
 * field decides which keys reach it.
 */
#include "receive/HexDispDlg.h"

#include "ui/PaneFont.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "receive/CommChannel.h"
#include "receive/DisplayForm.h"
#include "resources/Utf8Text.h"
#include "ui/Cp932Codec.h"
#include "ui/FrameAccess.h"
#include "ui/ModalUi.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ruvo {

namespace {

CCommChannel& ChosenChannel() {
    const FrameAccess* frame = GetFrameAccess();
    if (frame != nullptr && frame->IsHexFromRxView() && frame->IsLineMonitor()) {
        return GetSubChannel();
    }
    return GetMainChannel();
}

} // namespace

CHexDispDlg::CHexDispDlg(QWidget* parent)
    : QDialog(parent), m_countField(new QLineEdit(this)), m_hexField(new QPlainTextEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(U(u8"ｷｬﾝｾﾙ"), this)) {
    m_strHex = ChosenChannel().GetSelHex();
    // Each byte takes three characters, two digits and a space, so the 9 characters of "41 42 43 "
    // count as 3 bytes.
    m_nCount = static_cast<std::int32_t>(m_strHex.size() / 3);

    setWindowTitle(QStringLiteral("HEX Display"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const QFont font = PaneFont();
    setFont(font);

    auto* label = new QLabel(U(u8"バイト数："), this);
    m_countField->setReadOnly(true);
    m_countField->setAlignment(Qt::AlignCenter);
    m_countField->setText(QString::number(m_nCount));
    m_hexField->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_hexField->setWordWrapMode(QTextOption::WordWrap);
    m_hexField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_hexField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hexField->setPlainText(cp932::ToQString(m_strHex));
    // The filter sees a key press before the field does. With the input method off, no composed
    // text can enter the field past that check.
    m_hexField->installEventFilter(this);
    m_hexField->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_ok->setDefault(true);
    m_ok->hide();
    m_cancel->hide();
    connect(m_ok, &QPushButton::clicked, this, &CHexDispDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CHexDispDlg::reject);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(label);
    countRow->addWidget(m_countField, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(countRow);
    layout->addWidget(m_hexField, 1);
    layout->addLayout(buttons);

    // 186 x 206 dialog units: a dialog unit is a quarter of the average
    // character width across and an eighth of the character height down.
    const QFontMetrics metrics(font);
    // Multiplying before dividing keeps the fraction: an average width of 6 gives 186 * 6 / 4 =
    // 279, where 6 / 4 taken first would round to 1 and give 186.
    resize(186 * metrics.averageCharWidth() / 4, 206 * metrics.height() / 8);
}

CHexDispDlg::~CHexDispDlg() = default;

void CHexDispDlg::accept() {
    // Enter (the dialog's OK) leaves the dialog open.
}

bool CHexDispDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_hexField && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape) {
            // The dialog's keys: Enter is ignored, Escape ends the dialog.
            event->ignore();
            // Handed straight to the dialog, and true is returned so that the field does not act
            // on the key as well: Enter adds no line break to the text.
            QDialog::keyPressEvent(key);
            return true;
        }
        // Backspace or Ctrl+C yield unprintable text and the arrow keys none, so they pass on to
        // the field. Tab is unprintable too but would insert itself, hence its own test.
        const bool typed = !text.isEmpty() && (text[0].isPrint() || text[0] == QLatin1Char('\t'));
        if (typed &&
            !(text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))) {
            return true; // the field takes digits only
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- from a view

bool HexDispServesMode(std::uint16_t mode) {
    return FindDisplayForm(ShownDispMode(mode))->hexDisp;
}

void ShowSelectionHex(CCommChannel& channel, std::size_t textStart, int selStart, int selEnd,
                      bool fromRxView) {
    const DisplayForm& form = *FindDisplayForm(ShownDispMode(channel.GetDispMode()));
    if (!form.hexDisp) {
        AppMessageBox(Cp932(u8"このモードでは、サポートしていません !!  "));
        return;
    }
    // A position of the view continues the whole text from where the view's
    // text starts; each received byte takes the form's cell width in
    // positions, and a position inside a cell counts as the cell's end.
    auto toIndex = [textStart, width = form.CellWidth()](int pos) {
        // Adding width - 1 rounds up: with width 3 and textStart 0, position 3 gives 1, while 4, 5
        // and 6 give 2.
        return (textStart + static_cast<std::size_t>(pos) + width - 1) / width;
    };
    const std::size_t start = toIndex(selStart);
    const std::size_t end = toIndex(selEnd);
    // Compared after the rounding, so a selection within one cell also counts as none: at width 3,
    // positions 4 and 5 both give 2.
    if (start == end) {
        AppMessageBox(Cp932(u8"文字列が選択されていません ！! "));
        return;
    }
    if (!channel.SetSelHexFromRxData(start, end)) {
        AppMessageBox(Cp932(u8"受信データではありません！"));
        return;
    }
    // Has to come before the dialog is constructed, since ChosenChannel reads the flag there; one
    // left over from the other view could select the wrong channel in line monitor mode.
    if (FrameAccess* frame = GetFrameAccess()) {
        frame->SetHexFromRxView(fromRxView);
    }
    CHexDispDlg dialog;
    GetModalUi().Exec(dialog);
}

} // namespace ruvo
