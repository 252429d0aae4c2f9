#include "frame/PortParamDlg.h"

#include "port/FlowControl.h"
#include "port/PortMap.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <optional>

namespace ruvo {

namespace {

constexpr DWORD kBaudRates[] = {110,    300,    600,    1200,   2400,   4800,   9600,
                                14400,  19200,  38400,  57600,  115200, 128000, 230400,
                                256000, 460800, 500000, 921600, 1000000};

// The names the port summary line uses, so the dialog and the status line
// speak alike.
const char* const kParityNames[] = {"なし", "奇数", "偶数", "ﾏｰｸ", "ｽﾍﾟｰｽ"};
// The position in the list is the DCB's StopBits code (0, 1, 2), and kParityNames follows the
// Parity codes 0 to 4 likewise. Load and Result pass these indexes through unchanged, so
// reordering a list would change the stored settings.
const char* const kStopNames[] = {"1", "1.5", "2"};
const char* const kFlowNames[] = {"なし", "Xon / Xoff", "ﾊｰﾄﾞｳｪｱ"};

std::optional<DWORD> ParseBaud(const QString& text) {
    bool ok = false;
    // Parsing in 64 bits lets the range check see values too big for a DWORD: 4294967296 is
    // refused here, while a plain cast would turn it into 0.
    qulonglong value = text.trimmed().toULongLong(&ok);
    if (!ok || value == 0 || value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<DWORD>(value);
}

QComboBox* MakeList(QWidget* parent, std::initializer_list<const char*> names) {
    auto* combo = new QComboBox(parent);
    for (const char* name : names) {
        combo->addItem(QString::fromUtf8(name));
    }
    return combo;
}

} // namespace

CPortParamDlg::CPortParamDlg(WORD portNo, const DCB& dcb, QWidget* parent)
    : QDialog(parent), m_portNo(portNo), m_dcb(dcb) {
    setWindowTitle(QStringLiteral("COM%1 のﾌﾟﾛﾊﾟﾃｨ").arg(portNo));

    m_baud = new QComboBox(this);
    m_baud->setEditable(true);
    m_baud->setInsertPolicy(QComboBox::NoInsert);
    for (DWORD rate : kBaudRates) {
        m_baud->addItem(QString::number(rate));
    }
    m_baud->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,10}")), this));
    m_dataBits = MakeList(this, {"5", "6", "7", "8"});
    m_parity = MakeList(this, {kParityNames[0], kParityNames[1], kParityNames[2], kParityNames[3],
                               kParityNames[4]});
    m_stopBits = MakeList(this, {kStopNames[0], kStopNames[1], kStopNames[2]});
    m_flow = MakeList(this, {kFlowNames[0], kFlowNames[1], kFlowNames[2]});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ﾋﾞｯﾄ/秒(&B):"), m_baud);
    form->addRow(QStringLiteral("ﾃﾞｰﾀ ﾋﾞｯﾄ(&D):"), m_dataBits);
    form->addRow(QStringLiteral("ﾊﾟﾘﾃｨ(&P):"), m_parity);
    form->addRow(QStringLiteral("ｽﾄｯﾌﾟ ﾋﾞｯﾄ(&S):"), m_stopBits);
    form->addRow(QStringLiteral("ﾌﾛｰ制御(&F):"), m_flow);

    auto* device = new QLabel(QString::fromStdString(GetPortMap().Describe(portNo)), this);
    device->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    QPushButton* defaults =
        m_buttons->addButton(QStringLiteral("既定値に戻す(&R)"), QDialogButtonBox::ResetRole);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, &CPortParamDlg::RestoreDefaults);
    connect(m_baud, &QComboBox::editTextChanged, this, &CPortParamDlg::UpdateOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(device);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    setLayout(layout);

    Load(dcb);
}

void CPortParamDlg::Load(const DCB& dcb) {
    m_baud->setEditText(QString::number(dcb.BaudRate));
    int baudIndex = m_baud->findText(QString::number(dcb.BaudRate));
    if (baudIndex >= 0) {
        m_baud->setCurrentIndex(baudIndex);
    }
    m_dataBits->setCurrentIndex(dcb.ByteSize >= 5 && dcb.ByteSize <= 8 ? dcb.ByteSize - 5 : 3);
    m_parity->setCurrentIndex(dcb.Parity <= SPACEPARITY ? dcb.Parity : NOPARITY);
    m_stopBits->setCurrentIndex(dcb.StopBits <= TWOSTOPBITS ? dcb.StopBits : ONESTOPBIT);
    m_flow->setCurrentIndex(FlowOf(dcb));
    UpdateOk();
}

void CPortParamDlg::RestoreDefaults() {
    Load(DCB{});
}

DCB CPortParamDlg::Result() const {
    DCB dcb = m_dcb;
    if (std::optional<DWORD> baud = ParseBaud(m_baud->currentText())) {
        dcb.BaudRate = *baud;
    }
    dcb.ByteSize = static_cast<BYTE>(5 + m_dataBits->currentIndex());
    dcb.Parity = static_cast<BYTE>(m_parity->currentIndex());
    dcb.StopBits = static_cast<BYTE>(m_stopBits->currentIndex());
    SetFlow(dcb, m_flow->currentIndex());
    return dcb;
}

bool CPortParamDlg::IsInputValid() const {
    return ParseBaud(m_baud->currentText()).has_value();
}

QPushButton* CPortParamDlg::OkButton() const {
    return m_buttons->button(QDialogButtonBox::Ok);
}

void CPortParamDlg::UpdateOk() {
    OkButton()->setEnabled(IsInputValid());
}

int CPortParamDlg::FlowOf(const DCB& dcb) {
    return FlowKindOf(dcb);
}

void CPortParamDlg::SetFlow(DCB& dcb, int flow) {
    SetFlowKind(dcb, static_cast<WORD>(flow));
}

} // namespace ruvo
