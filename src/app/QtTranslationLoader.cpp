/*
 * Loads a Qt translation catalogue and keeps it installed in the application from constructor to
 * destructor.
 */
#include "app/QtTranslationLoader.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace ruvo {

QtTranslationLoader::QtTranslationLoader(const QString& dir) {
    const QString folder = dir.isEmpty() ? DefaultDir() : dir;
    // The install is skipped when the load fails, so m_installed is true only if both succeeded.
    m_installed = m_translator.load(QStringLiteral("qtbase_ja"), folder) &&
                  QCoreApplication::installTranslator(&m_translator);
}

QtTranslationLoader::~QtTranslationLoader() {
    if (m_installed) {
        QCoreApplication::removeTranslator(&m_translator);
    }
}

QString QtTranslationLoader::DefaultDir() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace ruvo
