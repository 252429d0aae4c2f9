#pragma once
// Runs the desktop's mail program (xdg-email) for the document without
// waiting for it: the UI goes on while it runs, however long it takes.
//
// Every run ends in one finished() signal: ok when the program ended with
// exit code 0; otherwise the reason, in the program's words (UTF-8), for a
// program that could not be started, crashed or ended with another code.
// Its standard input and outputs are the null device, so a mail program it
// leaves running never writes into a pipe that has gone. A run still going
// when the launcher is destroyed is ended without a signal (xdg-email itself;
// a mail program it has started already stays open). UI thread only.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace ruvo {

class MailLauncher : public QObject {
    Q_OBJECT
public:
    explicit MailLauncher(QObject* parent = nullptr);
    ~MailLauncher() override;

    void Start(const QString& program, const QStringList& args);
    // Runs started and not finished yet.
    int RunningCount() const;

    // The reason of a run that ended with exit code `code` (not 0), or that
    // crashed (crashed true).
    static QString ExitReason(const QString& program, int code, bool crashed);
    // The reason of a program that could not be started.
    static QString StartReason(const QString& program, const QString& error);

signals:
    void finished(bool ok, const QString& reason);

private:
    void Finish(QProcess* process, bool ok, const QString& reason);
};

} // namespace ruvo
