#pragma once
// The one way the GUI asks the operator something in a window of its own: file
// and folder choosers and modal dialogs. (Message boxes go through
// base/MessageBoxService.h, which workers use too.)
//
// The running program installs a QtModalUi, which opens the real Qt dialogs.
// Tests install a recorder (tests/ModalRecorder.h) with settable next answers,
// so no test ever waits on a real modal dialog. With nothing installed the
// QtModalUi of the process is used.
//
// Nothing here fails: a chooser that is cancelled answers an empty string, a
// dialog answers its result code (QDialog::Rejected when it was closed).

#include <QString>

class QDialog;
class QWidget;

namespace ruvo {

class ModalUi {
public:
    virtual ~ModalUi() = default;

    // An existing file to open; empty when cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    // A file name to save to, starting at `suggested`; empty when cancelled.
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) = 0;
    // An existing folder; empty when cancelled.
    virtual QString ExistingDirectory(QWidget* parent, const QString& caption,
                                      const QString& dir) = 0;
    // Runs the dialog modally and answers its result code.
    virtual int Exec(QDialog& dialog) = 0;
};

// Installs the service used from now on (nullptr: the real dialogs). Not owned.
// UI thread only.
void SetModalUi(ModalUi* ui);
ModalUi& GetModalUi();

// The real Qt dialogs.
class QtModalUi : public ModalUi {
public:
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
    QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    int Exec(QDialog& dialog) override;
};

} // namespace ruvo
