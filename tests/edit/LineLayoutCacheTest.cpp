// The glyphs of painted lines are kept: a paint of the view leaves the layouts
// of the lines it drew caching, and the cache gives the oldest back beyond its
// capacity.

#include "edit/LineLayoutCache.h"
#include "edit/EditView.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <string>

namespace ruvo {

class LineLayoutCacheTest : public QObject {
    Q_OBJECT
private slots:
    void paintedLinesKeepTheirGlyphs() {
        CEditView view;
        view.resize(400, 300);
        std::string text;
        for (int i = 0; i < 1000; ++i) {
            text += "line " + std::to_string(i) + "\r\n";
        }
        view.SetWindowText(text);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.viewport()->grab(); // paints what is visible
        const QTextBlock first = view.document()->firstBlock();
        QVERIFY(first.layout()->cacheEnabled());
        // A line far below the visible part and far above the newest lines
        // was not painted.
        QVERIFY(!view.document()->findBlockByNumber(500).layout()->cacheEnabled());
    }

    void newLinesKeepTheirGlyphsForTheirFirstPaint() {
        CEditView view;
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        std::string text;
        for (int i = 0; i < 400; ++i) {
            text += "line " + std::to_string(i) + "\r\n";
        }
        view.AppendBytes(text);
        // Before any paint: the last lines (all a pane can show) keep theirs,
        // lines far from the end do not.
        const QTextDocument* document = view.document();
        const int last = document->blockCount() - 1;
        QVERIFY(document->findBlockByNumber(last).layout()->cacheEnabled());
        QVERIFY(document->findBlockByNumber(last - CEditView::kNewLinesKept + 1)
                    .layout()
                    ->cacheEnabled());
        QVERIFY(!document->findBlockByNumber(last - CEditView::kNewLinesKept - 10)
                     .layout()
                     ->cacheEnabled());
    }

    void givesTheOldestBackBeyondItsCapacity() {
        QTextDocument document;
        document.setPlainText("a\nb\nc");
        LineLayoutCache cache(2);
        for (int i = 0; i < 3; ++i) {
            cache.Keep(document.findBlockByNumber(i));
        }
        QCOMPARE(cache.Size(), std::size_t{2});
        QVERIFY(!document.findBlockByNumber(0).layout()->cacheEnabled());
        QVERIFY(document.findBlockByNumber(1).layout()->cacheEnabled());
        QVERIFY(document.findBlockByNumber(2).layout()->cacheEnabled());
        cache.Keep(document.findBlockByNumber(0)); // painted again: taken again
        QVERIFY(document.findBlockByNumber(0).layout()->cacheEnabled());
        QVERIFY(!document.findBlockByNumber(1).layout()->cacheEnabled());
    }

    void leavesBlocksThatWentAlone() {
        // Blocks taken, then removed (the front of a stream), then given back
        // for newer ones: a block that went is not laid out again (the layout
        // would belong to nobody: the leak check of the test build finds it
        // when the program ends), and the blocks taken in its place, one of
        // them where a removed one was, keep their glyphs.
        QTextDocument document;
        document.setPlainText("a\nb\nc\nd\ne");
        LineLayoutCache cache(3);
        for (int i = 1; i <= 3; ++i) {
            cache.Keep(document.findBlockByNumber(i));
        }
        QTextCursor cut(&document);
        cut.setPosition(document.findBlockByNumber(1).position());
        cut.setPosition(document.findBlockByNumber(4).position(), QTextCursor::KeepAnchor);
        cut.removeSelectedText();                 // b, c and d go
        QTextCursor(&document).insertText("x\n"); // one new block
        const QTextBlock kept[] = {document.findBlockByNumber(0), document.findBlockByNumber(1),
                                   document.findBlockByNumber(2)};
        for (const QTextBlock& block : kept) {
            cache.Keep(block);
        }
        for (const QTextBlock& block : kept) {
            QVERIFY(block.layout()->cacheEnabled());
        }
        QCOMPARE(cache.Size(), std::size_t{3});
    }
};

} // namespace ruvo

QTEST_MAIN(ruvo::LineLayoutCacheTest)
#include "LineLayoutCacheTest.moc"
