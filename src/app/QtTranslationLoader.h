#pragma once
// Qt's own texts in Japanese, like the rest of the program: the file, print,
// page set-up and print preview dialogs, the edit panes' context menus and the
// standard buttons. The loader reads Qt's catalogue "qtbase_ja" (Debian:
// qt6-translations-l10n) from Qt's translations folder and installs it into
// the running application for its lifetime, whatever the system's language.
// Without the catalogue Qt's texts stay in English; nothing else changes.

#include <QString>
#include <QTranslator>

namespace ruvo {

class QtTranslationLoader {
public:
    // dir: where the catalogue is looked for; empty for Qt's translations
    // folder. Needs the application object to exist.
    explicit QtTranslationLoader(const QString& dir = QString());
    ~QtTranslationLoader();
    QtTranslationLoader(const QtTranslationLoader&) = delete;
    QtTranslationLoader& operator=(const QtTranslationLoader&) = delete;

    // True when the catalogue was found and is installed.
    bool IsLoaded() const { return m_installed; }
    // Qt's translations folder.
    static QString DefaultDir();

private:
    QTranslator m_translator;
    bool m_installed = false;
};

} // namespace ruvo
