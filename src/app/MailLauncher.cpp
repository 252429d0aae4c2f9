/*
 * Each run is a QProcess child of the launcher, so the child list is the only record of what is
 * still going. Start() leads both a failed start and an ended program to Finish(), which takes the
 * process off that list and emits finished(). The destructor kills what is left on it.
 */
#include "app/MailLauncher.h"

#include "resources/Utf8Text.h"

#include <QDir>
#include <QFileInfo>

namespace ruvo {

namespace {

// xdg-email's exit code when no program could take the mail (3: a needed
// tool is missing, 4: the action failed).
bool NoMailProgram(int code) {
    return code == 3 || code == 4;
}

} // namespace

MailLauncher::MailLauncher(QObject* parent) : QObject(parent) {}

MailLauncher::~MailLauncher() {
    for (QProcess* process : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Disconnected before the kill, so that the crash it causes does not emit finished() from
        // a launcher that is being destroyed.
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            // SIGKILL ends at once; waiting is for the kernel, not the program.
            process->kill();
            process->waitForFinished();
        }
    }
}

void MailLauncher::Start(const QString& program, const QStringList& args) {
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(args);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A crash is told by finished() as well; only a failed start is not.
        if (error == QProcess::FailedToStart) {
            Finish(process, false, StartReason(process->program(), process->errorString()));
        }
    });
    connect(process, &QProcess::finished, this,
            [this, process](int code, QProcess::ExitStatus status) {
                const bool crashed = status == QProcess::CrashExit;
                const bool ok = !crashed && code == 0;
                Finish(process, ok, ok ? QString() : ExitReason(process->program(), code, crashed));
            });
    process->start();
}

int MailLauncher::RunningCount() const {
    return static_cast<int>(findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly).size());
}

void MailLauncher::Finish(QProcess* process, bool ok, const QString& reason) {
    // Cutting the connections first keeps a run to one signal. Dropping the parent takes the run
    // out of RunningCount() before the receivers of finished() can ask for it, and the deletion is
    // deferred because this runs inside one of the process's own signals.
    process->disconnect(this);
    process->setParent(nullptr);
    process->deleteLater();
    emit finished(ok, reason);
}

QString MailLauncher::ExitReason(const QString& program, int code, bool crashed) {
    const QString name = QFileInfo(program).fileName();
    // The crash is tested first, since the exit code means nothing after one.
    if (crashed) {
        return U(u8"%1 が異常終了しました。").arg(name);
    }
    if (NoMailProgram(code)) {
        return U(u8"メール プログラムが設定されていません (%1 の終了コード %2)。")
            .arg(name)
            .arg(code);
    }
    return U(u8"%1 が終了コード %2 で終わりました。").arg(name).arg(code);
}

QString MailLauncher::StartReason(const QString& program, const QString& error) {
    return U(u8"%1 を実行できません (%2)。").arg(QDir::toNativeSeparators(program), error);
}

} // namespace ruvo
