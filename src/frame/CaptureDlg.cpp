/*
 * Fills its controls from a copy of the capture choices and turns them back into a CaptureSection
 * on request. The constructor sets the values first, then connects the change signals, so that
 * every later edit of a check box, the folder or the gap runs UpdateOk(). That asks IsInputValid()
 * and enables or disables OK accordingly. The gap travels as text and is read in one place,
 * GapMs(), which both the validity check and Result() use.
 */
#include "frame/CaptureDlg.h"

#include "resources/Utf8Text.h"
#include "ui/Cp932Codec.h"
#include "ui/ModalUi.h"
#include "ui/PaneFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace ruvo {

CCaptureDlg::CCaptureDlg(const CaptureSection& choices, QWidget* parent)
    : QDialog(parent), m_folder(new QLineEdit(this)),
      m_browse(new QPushButton(U(u8"参照(&B)..."), this)),
      m_pcap(new QCheckBox(U(u8"pcap ﾌｧｲﾙ (Wireshark, tshark 用)(&P)"), this)),
      m_log(new QCheckBox(U(u8"ﾛｸﾞ ﾌｧｲﾙ (ﾃｷｽﾄ)(&L)"), this)), m_gap(new QLineEdit(this)),
      m_rotate(new QSpinBox(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(U(u8"ｷｬﾌﾟﾁｬ開始"));
    setFont(DialogFont());

    // The stored folder is CP932 bytes and is decoded for the edit field; Result() does the
    // reverse.
    m_folder->setText(choices.folder.empty() ? QDir::currentPath()
                                             : cp932::ToQString(choices.folder));
    m_pcap->setChecked(choices.writePcap);
    m_log->setChecked(choices.writeLog);
    // The validator keeps out signs, letters and more than five digits while typing, but knows no
    // upper limit; GapMs() checks that.
    m_gap->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this));
    // A gap of 0 is shown as an empty field, so that the placeholder appears; GapMs() reads the
    // empty field back as 0.
    m_gap->setText(choices.gapMs == 0 ? QString() : QString::number(choices.gapMs));
    m_gap->setPlaceholderText(U(u8"既定"));
    // The range must be set before the value: a spin box clamps setValue() to its current range,
    // which ends at 99 by default.
    m_rotate->setRange(1, static_cast<int>(CaptureSection::kMaxRotateMiB));
    m_rotate->setSuffix(QStringLiteral(" MB"));
    m_rotate->setValue(static_cast<int>(choices.rotateMiB));

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);

    auto* files = new QGroupBox(U(u8"書き込むﾌｧｲﾙ"), this);
    // Given the group box as parent, the layout moves both check boxes from the dialog into the
    // box.
    auto* fileBoxes = new QVBoxLayout(files);
    fileBoxes->addWidget(m_pcap);
    fileBoxes->addWidget(m_log);

    auto* gapRow = new QHBoxLayout;
    gapRow->addWidget(m_gap);
    gapRow->addWidget(new QLabel(QStringLiteral("ms"), this));
    gapRow->addStretch(1);
    auto* form = new QFormLayout;
    auto* gapLabel = new QLabel(U(u8"区切り時間(&G):"), this);
    gapLabel->setBuddy(m_gap);
    form->addRow(gapLabel, gapRow);
    form->addRow(QString(), new QLabel(U(u8"空欄または 0 : 3.5 文字分の時間 (1 ms 以上)"), this));
    form->addRow(U(u8"ﾌｧｲﾙの分割ｻｲｽﾞ(&R):"), m_rotate);

    m_buttons->button(QDialogButtonBox::Cancel)->setText(U(u8"ｷｬﾝｾﾙ"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &CCaptureDlg::OnBrowse);
    // Connected only after the initial values are set, so filling the fields does not run
    // UpdateOk(); the call at the constructor's end sets OK's first state.
    for (QCheckBox* box : {m_pcap, m_log})
        connect(box, &QCheckBox::toggled, this, &CCaptureDlg::UpdateOk);
    connect(m_folder, &QLineEdit::textChanged, this, &CCaptureDlg::UpdateOk);
    connect(m_gap, &QLineEdit::textChanged, this, &CCaptureDlg::UpdateOk);

    auto* folderLabel = new QLabel(U(u8"保存先ﾌｫﾙﾀﾞ(&D):"), this);
    folderLabel->setBuddy(m_folder);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderLabel);
    layout->addLayout(folderRow);
    layout->addWidget(files);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    // Measured in the dialog's own font, so it has to come after setFont().
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 40);
    UpdateOk();
}

void CCaptureDlg::OnBrowse() {
    const QString folder = GetModalUi().ExistingDirectory(
        this, U(u8"キャプチャファイルの保存先フォルダを選択して下さい。"), m_folder->text());
    // An empty result leaves the typed folder as it is. A new one goes through textChanged and so
    // updates OK as well.
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

long long CCaptureDlg::GapMs() const {
    const QString text = m_gap->text().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    // -1 marks text that is no number or is out of range, which keeps it apart from the valid 0 of
    // an empty field.
    return ok && value >= 0 && value <= CaptureSection::kMaxGapMs ? value : -1;
}

bool CCaptureDlg::IsInputValid() const {
    return (m_pcap->isChecked() || m_log->isChecked()) && !m_folder->text().trimmed().isEmpty() &&
           GapMs() >= 0;
}

QPushButton* CCaptureDlg::OkButton() const {
    return m_buttons->button(QDialogButtonBox::Ok);
}

void CCaptureDlg::UpdateOk() {
    OkButton()->setEnabled(IsInputValid());
}

QString CCaptureDlg::Folder() const {
    return m_folder->text().trimmed();
}

CaptureSection CCaptureDlg::Result() const {
    CaptureSection section;
    const QString folder = Folder();
    const std::string bytes = cp932::FromQString(folder);
    // The folder is encoded and decoded again; if that does not give the same text, CP932 has lost
    // characters and the bytes would name another folder. Folder() still returns the text as
    // typed.
    section.folder = cp932::ToQString(bytes) == folder ? bytes : std::string();
    section.writePcap = m_pcap->isChecked();
    section.writeLog = m_log->isChecked();
    // Without the lower bound, an invalid gap of -1 would become 4294967295 in the unsigned field.
    section.gapMs = static_cast<std::uint32_t>(std::max(GapMs(), 0LL));
    section.rotateMiB = static_cast<std::uint32_t>(m_rotate->value());
    return section;
}

} // namespace ruvo
