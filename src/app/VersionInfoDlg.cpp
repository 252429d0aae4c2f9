/*
 * Builds the whole dialog in its constructor: the icon on the left, the text taking the spare
 * width, the button at the top right. The widgets are children of the dialog, so Qt deletes them
 * with it.
 */
#include "app/VersionInfoDlg.h"

#include "ui/PaneFont.h"

#include "app/AppIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ruvo {

CVersionInfoDlg::CVersionInfoDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Ruvoのﾊﾞｰｼﾞｮﾝ情報"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(DialogFont());

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    // Plain text: the template's text has no mnemonic prefix.
    m_version = new QLabel(QStringLiteral("Ruvo Version 1.2"), this);
    m_version->setTextFormat(Qt::PlainText);
    m_version->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* okColumn = new QVBoxLayout;
    okColumn->addWidget(m_ok);
    // The stretch takes the height left below the button, which keeps it at the top.
    okColumn->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addSpacing(8);
    layout->addWidget(m_version, 1);
    layout->addLayout(okColumn);
    setLayout(layout);
    setMinimumWidth(330);
    // Asked for only now, since the hint counts just what the layout already holds; a hint of 60
    // fixes the height at 80.
    setFixedHeight(sizeHint().height() + 20);
}

} // namespace ruvo
