/*
 * Passes the operator's choices on to the send view and holds no send logic or option values of
 * its own. Each handler looks up the view at the moment of the click and calls it, so no pointer
 * to it is kept between clicks. The boxes show the view's flags as they were at the last
 * UpdateChecks, adjusted by the clicks since then. Each way of closing ends in CloseDialog, which
 * accept() and reject() share.
 */
#include "send/SendDlg.h"

#include "resources/Utf8Text.h"
#include "send/TxComView.h"
#include "ui/FrameAccess.h"
#include "ui/PlaceBesideFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ruvo {

namespace {} // namespace

CSendDlg::CSendDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(U(u8"送信指示"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    BuildLayout();
    // Must follow BuildLayout, which creates the check boxes it sets.
    UpdateChecks();
    PlaceBesideFrame(this, -50, 30);
}

CSendDlg::~CSendDlg() = default;

void CSendDlg::BuildLayout() {
    auto* top = new QVBoxLayout(this);

    auto* buttons = new QGridLayout;
    // Builds one row: the button in column 0, connected to its handler, and the explanation in
    // column 1. A null label leaves column 1 empty, as for the send-all button.
    auto addSend = [&](int row, const char8_t* caption, const char8_t* label,
                       void (CSendDlg::*slot)()) {
        auto* button = new QPushButton(U(caption), this);
        buttons->addWidget(button, row, 0);
        if (label)
            buttons->addWidget(new QLabel(U(label), this), row, 1);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    m_lineSend = addSend(0, u8"１ﾗｲﾝ送信", u8"ｶｰｿﾙのある行を送信", &CSendDlg::OnLineSend);
    m_blockSend = addSend(1, u8"ﾌﾞﾛｯｸ送信", u8"空行で区切られたｶｰｿﾙのあるﾌﾞﾛｯｸを送信",
                          &CSendDlg::OnBlockSend);
    m_selectionSend =
        addSend(2, u8"選択送信", u8"ﾏｳｽで選択したﾌﾞﾛｯｸを送信", &CSendDlg::OnSelectionSend);
    m_allSend = addSend(3, u8"全文送信", nullptr, &CSendDlg::OnAllSend);
    buttons->setColumnStretch(1, 1);
    top->addLayout(buttons);

    m_crLfAdd = new QCheckBox(U(u8"改行ｺｰﾄﾞ付加(CR+LF)"), this);
    m_ctrlCode = new QCheckBox(U(u8"制御文字、16進文字の ｺｰﾄﾞ変換"), this);
    m_crSend = new QCheckBox(U(u8"Enterｷｰで１ﾗｲﾝ送信"), this);
    top->addWidget(m_crLfAdd);
    top->addWidget(m_ctrlCode);
    auto* examples = new QLabel(U(u8"        <STX>  (大文字)\n        <ff>   (小文字)"), this);
    examples->setTextFormat(Qt::PlainText);
    top->addWidget(examples);
    top->addWidget(m_crSend);
    // The boxes use clicked, which a click emits but setChecked does not. With toggled,
    // UpdateChecks would run these handlers and flip the very flags it is showing.
    connect(m_crLfAdd, &QCheckBox::clicked, this, &CSendDlg::OnCrLfAddClicked);
    connect(m_ctrlCode, &QCheckBox::clicked, this, &CSendDlg::OnCtrlCodeClicked);
    connect(m_crSend, &QCheckBox::clicked, this, &CSendDlg::OnCrSendClicked);

    // The dialog's OK and Cancel exist but are never shown (Cancel is also
    // disabled); Enter and Escape reach accept() and reject() by the keys.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(U(u8"ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    ok->hide();
    cancel->hide();
    cancel->setEnabled(false);
    connect(ok, &QPushButton::clicked, this, &CSendDlg::accept);
}

// Without a view all three boxes are cleared. The boxes do not follow the flags by themselves, so
// code that changes a flag elsewhere has to call this again.
void CSendDlg::UpdateChecks() {
    const CTxComView* view = GetTxComView();
    m_crLfAdd->setChecked(view && view->GetCrLfAdd());
    m_ctrlCode->setChecked(view && view->GetCtrlCode());
    m_crSend->setChecked(view && view->GetCrSend());
}

void CSendDlg::OnLineSend() {
    if (CTxComView* view = GetTxComView())
        view->SendLine();
}

void CSendDlg::OnBlockSend() {
    if (CTxComView* view = GetTxComView())
        view->SendBlock();
}

void CSendDlg::OnSelectionSend() {
    if (CTxComView* view = GetTxComView())
        view->SendSelection();
}

void CSendDlg::OnAllSend() {
    if (CTxComView* view = GetTxComView())
        view->SendAll();
}

void CSendDlg::OnCrLfAddClicked() {
    // XOR with 1 turns 0 into 1 and 1 into 0. The new value comes from the view's flag and not
    // from the box, so the two stay in step only if they agreed before the click. The two handlers
    // below work the same way.
    if (CTxComView* view = GetTxComView())
        view->SetCrLfAdd(view->GetCrLfAdd() ^ 1);
}

void CSendDlg::OnCtrlCodeClicked() {
    if (CTxComView* view = GetTxComView())
        view->SetCtrlCode(view->GetCtrlCode() ^ 1);
}

void CSendDlg::OnCrSendClicked() {
    if (CTxComView* view = GetTxComView())
        view->SetCrSend(view->GetCrSend() ^ 1);
}

// Decides whether Enter presses a button or closes the dialog. The inherited handler only clicks a
// default button that is visible, so with the hidden OK as default it would do nothing; accept()
// is therefore called here.
void CSendDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad arrives with KeypadModifier set; removing it lets both Enter
    // keys pass the test below, while Ctrl+Enter and the like still go to QDialog.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        // A focused (or default) visible button takes Enter; otherwise it is
        // the dialog's own OK.
        for (QPushButton* button : findChildren<QPushButton*>()) {
            // A push button in a dialog becomes the default while it has the focus. When a check
            // box has it, the hidden OK is the default again, fails the visibility test, and Enter
            // closes the dialog.
            if (button->isDefault() && button->isVisible()) {
                QDialog::keyPressEvent(event);
                return;
            }
        }
        accept();
        event->accept();
        return;
    }
    // Other keys keep the standard handling, through which Escape reaches reject().
    QDialog::keyPressEvent(event);
}

// Hides the window itself instead of calling the inherited accept() or reject(), so no accepted,
// rejected or finished signal is emitted. Without a frame the dialog is still hidden.
void CSendDlg::CloseDialog() {
    if (FrameAccess* frame = GetFrameAccess())
        frame->SetSendDlgShown(false);
    hide();
}

void CSendDlg::accept() {
    CloseDialog();
}

// The close box arrives here too, because QDialog answers a close event on a visible dialog by
// calling reject().
void CSendDlg::reject() {
    CloseDialog();
}

} // namespace ruvo
