// Qt's own texts come in Japanese once the loader has found Qt's catalogue:
// the standard buttons and the edit panes' context menu, as real widgets
// show them; a folder without the catalogue leaves them in English.

#include "app/QtTranslationLoader.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ruvo;

namespace {

// The texts of the edit pane's standard context menu.
QStringList ContextMenuTexts() {
    QPlainTextEdit edit;
    edit.setPlainText(QStringLiteral("text"));
    edit.selectAll();
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the keys
        }
    }
    return texts;
}

QString CancelText() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

} // namespace

class QtTranslationLoaderTest : public QObject {
    Q_OBJECT

private slots:
    void qtTextsAreJapaneseWhenTheCatalogueIsThere() {
        const QString file = QtTranslationLoader::DefaultDir() + QStringLiteral("/qtbase_ja.qm");
        if (!QFileInfo::exists(file)) {
            QSKIP("Qt's Japanese catalogue is not installed (qt6-translations-l10n)");
        }
        const QStringList english = ContextMenuTexts();
        QVERIFY(english.contains(QStringLiteral("&Copy")));
        {
            const QtTranslationLoader loader;
            QVERIFY(loader.IsLoaded());
            QCOMPARE(CancelText(), QStringLiteral("キャンセル"));
            const QStringList japanese = ContextMenuTexts();
            QCOMPARE(japanese.size(), english.size());
            QVERIFY(!japanese.contains(QStringLiteral("&Copy")));
            QVERIFY(japanese.join(QString()).contains(QStringLiteral("コピー")));
        }
        // Gone with the loader.
        QCOMPARE(CancelText(), QStringLiteral("Cancel"));
        QCOMPARE(ContextMenuTexts(), english);
    }

    void aFolderWithoutTheCatalogueLeavesQtsTexts() {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        const QtTranslationLoader loader(empty.path());
        QVERIFY(!loader.IsLoaded());
        QCOMPARE(CancelText(), QStringLiteral("Cancel"));
        QVERIFY(ContextMenuTexts().contains(QStringLiteral("&Copy")));
    }
};

QTEST_MAIN(QtTranslationLoaderTest)
#include "QtTranslationLoaderTest.moc"
