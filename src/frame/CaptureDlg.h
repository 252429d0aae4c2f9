#pragma once
// The capture dialog ("ｷｬﾌﾟﾁｬ開始"): the folder the files go to (typed, or
// chosen with the folder chooser of ui/ModalUi.h), which files to write (pcap,
// log), the log's gap in ms (empty or 0: the default rule, 3.5 characters at
// the port's baud rate, at least 1 ms) and the rotation size in MB.
//
// The dialog edits a copy of the choices it is given; Result() gives them as
// set, Folder() the folder as the system names it. OK stays disabled while no
// file is chosen, the folder is empty or the gap is beyond its largest value.
// A folder that CP932 cannot write is used but not kept in the choices
// (their folder is then empty: the current directory next time).

#include "settings/CaptureSection.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace ruvo {

class CCaptureDlg : public QDialog {
    Q_OBJECT
public:
    // An empty folder in the choices stands for the current directory.
    explicit CCaptureDlg(const CaptureSection& choices, QWidget* parent = nullptr);

    CaptureSection Result() const;
    QString Folder() const;
    bool IsInputValid() const;

    QLineEdit* FolderEdit() const { return m_folder; }
    QPushButton* BrowseButton() const { return m_browse; }
    QCheckBox* PcapCheck() const { return m_pcap; }
    QCheckBox* LogCheck() const { return m_log; }
    QLineEdit* GapEdit() const { return m_gap; }
    QSpinBox* RotateSpin() const { return m_rotate; }
    QPushButton* OkButton() const;

private:
    void OnBrowse();
    void UpdateOk();
    // The gap as typed, 0 for an empty field; -1 when it is beyond the largest.
    long long GapMs() const;

    QLineEdit* m_folder;
    QPushButton* m_browse;
    QCheckBox* m_pcap;
    QCheckBox* m_log;
    QLineEdit* m_gap;
    QSpinBox* m_rotate;
    QDialogButtonBox* m_buttons;
};

} // namespace ruvo
