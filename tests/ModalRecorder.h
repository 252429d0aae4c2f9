#pragma once
// A modal-UI service for tests: choosers answer the next queued name (empty, as
// a cancel, when none is queued) and dialogs are run by a settable runner that
// drives the real, shown dialog and answers its result. Without a runner a
// dialog answers QDialog::Rejected at once. UI thread only.

#include "ui/ModalUi.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>

namespace ruvo::test {

class ModalRecorder : public ModalUi {
public:
    using Runner = std::function<int(QDialog&)>;

    ModalRecorder() { SetModalUi(this); }
    ~ModalRecorder() override { SetModalUi(nullptr); }

    void SetNextFileName(const QString& name) { m_names.push_back(name); }
    void SetDialogRunner(Runner runner) { m_runner = std::move(runner); }

    // The captions of the choosers and the titles of the dialogs asked for so far.
    const QStringList& Asked() const { return m_asked; }
    // Where each chooser started (its folder or suggested name), in order.
    const QStringList& StartPaths() const { return m_starts; }
    int DialogCount() const { return m_dialogs; }

    QString OpenFileName(QWidget*, const QString& caption, const QString& dir,
                         const QString&) override {
        return Next(caption, dir);
    }
    QString SaveFileName(QWidget*, const QString& caption, const QString& suggested,
                         const QString&) override {
        return Next(caption, suggested);
    }
    QString ExistingDirectory(QWidget*, const QString& caption, const QString& dir) override {
        return Next(caption, dir);
    }
    int Exec(QDialog& dialog) override {
        ++m_dialogs;
        m_asked << dialog.windowTitle();
        if (!m_runner)
            return QDialog::Rejected;
        dialog.show();
        const int result = m_runner(dialog);
        dialog.hide();
        return result;
    }

private:
    QString Next(const QString& caption, const QString& start) {
        m_asked << caption;
        m_starts << start;
        if (m_names.empty())
            return {};
        QString name = m_names.front();
        m_names.pop_front();
        return name;
    }

    std::deque<QString> m_names;
    Runner m_runner;
    QStringList m_asked;
    QStringList m_starts;
    int m_dialogs = 0;
};

} // namespace ruvo::test
