/*
 * Hands file choosers and modal dialogs to a replaceable service, falling back on Qt's own
 * blocking calls.
 */
#include "ui/ModalUi.h"

#include <QDialog>
#include <QFileDialog>

namespace ruvo {

namespace {
ModalUi* g_installed = nullptr;
} // namespace

void SetModalUi(ModalUi* ui) {
    // Only the pointer is kept, so the object must stay alive until another or nullptr replaces
    // it.
    g_installed = ui;
}

ModalUi& GetModalUi() {
    // Built on the first call, even when another service is installed.
    static QtModalUi real;
    return g_installed ? *g_installed : real;
}

QString QtModalUi::OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtModalUi::SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString QtModalUi::ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

int QtModalUi::Exec(QDialog& dialog) {
    // Spins a nested event loop, so other events run before this returns.
    return dialog.exec();
}

} // namespace ruvo
