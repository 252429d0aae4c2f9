#include "resources/ToolBarImages.h"

#include "resources/CommandIds.h"
#include "resources/ToolBarLabel.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <functional>

namespace ruvo {

namespace {

constexpr int kScale = 2; // drawn at twice the size, shown crisp on dense screens

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);

using Painter = std::function<void(QPainter&)>;

// A 25 x 15 picture gets a 50 x 30 pixmap, while the paint function still draws in 25 x 15 units
// because of the device pixel ratio.
QPixmap Draw(QSize size, const Painter& paint) {
    QPixmap pixmap(size * kScale);
    // Has to come before the QPainter is opened, which takes its scaling from the pixmap at that
    // moment.
    pixmap.setDevicePixelRatio(kScale);
    // A new pixmap has undefined contents, so it is cleared first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The starting pen that PaintNew, PaintSendDlg, PaintCtrlDlg, PaintLineMonitor and
    // PaintDispStop rely on for their first outlines.
    p.setPen(QPen(kInk, 1.0));
    paint(p);
    return pixmap;
}

// Callers use half coordinates such as 3.5: a pen of width 1 then covers 3 to 4, one whole unit,
// and the edge stays sharp under antialiasing. The ink pen and paper brush remain set afterwards.
void Page(QPainter& p, QRectF r) {
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawRect(r);
}

void Label(QPainter& p, const ToolBarLabel& label) {
    const QRectF r(1, 1.5, 23, 12);
    const QColor plate = QColor::fromRgb(label.plate);
    p.setPen(QPen(plate.darker(140), 1.0));
    p.setBrush(plate);
    p.drawRoundedRect(r, 2, 2);
    QFont font;
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor::fromRgb(label.ink));
    p.drawText(r, Qt::AlignCenter, QString::fromLatin1(label.text));
}

constexpr ToolBarLabel kHexDispImage{"0x", 0xFAEB96, 0x3C2800};

// Meant for horizontal arrows, as the head is laid out along x only. Leaves no pen and the arrow
// colour as brush.
void Arrow(QPainter& p, QPointF from, QPointF to, QColor color) {
    p.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // Points from the tip back along the shaft. For an arrow from x 14 to 23.5 it is -1, so the
    // tip lies at 23.3 and the base of the head at 20.
    const qreal dir = to.x() > from.x() ? -1 : 1;
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF(
        {to + QPointF(dir * 0.2, 0), to + QPointF(dir * 3.5, -2.5), to + QPointF(dir * 3.5, 2.5)}));
}

void Cross(QPainter& p, QRectF r) {
    p.setPen(QPen(QColor(200, 30, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// Two panes one above the other; the one to be cleared is tinted.
void Panes(QPainter& p, bool top) {
    const QRectF window(1.5, 1.5, 13, 12);
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawRect(window);
    const QRectF pane = top ? QRectF(2, 2, 12, 5.5) : QRectF(2, 7.5, 12, 5.5);
    p.fillRect(pane, QColor(150, 190, 240));
    // Drawn after the tint, which reaches to 7.5 and would cover half of the dividing line.
    p.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 7.5));
    Cross(p, top ? QRectF(17, 2, 5, 5) : QRectF(17, 8, 5, 5));
}

void PaintNew(QPainter& p) {
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF({{5.5, 1.5}, {12.5, 1.5}, {15.5, 4.5}, {15.5, 13.5}, {5.5, 13.5}}));
    p.setBrush(Qt::NoBrush);
    // Adds the folded corner, joining the two ends of the slanted edge of the page.
    p.drawPolyline(QPolygonF({{12.5, 1.5}, {12.5, 4.5}, {15.5, 4.5}}));
}

void PaintOpen(QPainter& p) {
    const QColor dark(130, 95, 20);
    p.setPen(QPen(dark, 1.0));
    p.setBrush(QColor(225, 180, 60));
    p.drawPolygon(
        QPolygonF({{2.5, 3.5}, {7.5, 3.5}, {8.5, 5}, {15.5, 5}, {15.5, 13.5}, {2.5, 13.5}}));
    // The lighter front is painted last, so it covers the lower part of the folder's back.
    p.setBrush(QColor(250, 215, 110));
    p.drawPolygon(QPolygonF({{5, 8}, {19.5, 8}, {16, 13.5}, {2.5, 13.5}}));
}

void PaintSave(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 90), 1.0));
    p.setBrush(QColor(50, 90, 170));
    p.drawRect(QRectF(3.5, 1.5, 13, 12));
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(7.5, 1.5, 6, 4));
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 8.5, 9, 5));
}

void PaintCut(QPainter& p) {
    p.setPen(QPen(kInk, 1.2));
    p.drawLine(QPointF(8.5, 9), QPointF(13.5, 1.5));
    p.drawLine(QPointF(12.5, 9), QPointF(7.5, 1.5));
    p.setPen(QPen(QColor(40, 60, 160), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7.5, 11), 2.3, 2.3);
    p.drawEllipse(QPointF(13.5, 11), 2.3, 2.3);
}

void PaintCopy(QPainter& p) {
    Page(p, QRectF(3.5, 1.5, 8, 9));
    Page(p, QRectF(9.5, 4.5, 8, 9));
    // Page has just set the ink pen, so the grey for the text lines can only be chosen now.
    p.setPen(QPen(QColor(120, 120, 120), 1.0));
    for (qreal y : {7.5, 9.5, 11.5})
        p.drawLine(QPointF(11, y), QPointF(16, y));
}

void PaintPaste(QPainter& p) {
    p.setPen(QPen(QColor(100, 60, 20), 1.0));
    p.setBrush(QColor(180, 120, 60));
    p.drawRoundedRect(QRectF(3.5, 2.5, 10, 11), 1, 1);
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(6, 1, 5, 3));
    Page(p, QRectF(9.5, 5.5, 8, 8));
}

void PaintPrint(QPainter& p) {
    Page(p, QRectF(6.5, 1.5, 8, 5));
    p.setPen(QPen(QColor(70, 70, 70), 1.0));
    p.setBrush(QColor(165, 165, 170));
    p.drawRoundedRect(QRectF(2.5, 6.5, 16, 6), 1.5, 1.5);
    // Painted after the printer body so that the printed sheet lies in front of it.
    Page(p, QRectF(5.5, 10.5, 10, 3.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 180, 60));
    p.drawEllipse(QPointF(16, 8.5), 0.9, 0.9);
}

void PaintPreview(QPainter& p) {
    Page(p, QRectF(3.5, 1.5, 9, 12));
    p.setPen(QPen(QColor(40, 80, 170), 1.5));
    // The alpha of 200 lets the page show through the lens.
    p.setBrush(QColor(220, 235, 255, 200));
    p.drawEllipse(QPointF(13, 7.5), 3.5, 3.5);
    p.setPen(QPen(QColor(40, 80, 170), 2.2, Qt::SolidLine, Qt::RoundCap));
    // The handle starts just at the rim: 3.5 along the diagonal from the centre (13, 7.5) is about
    // (15.5, 10).
    p.drawLine(QPointF(15.7, 10.2), QPointF(18.5, 13));
}

void PaintAbout(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(45, 100, 190));
    p.drawEllipse(QRectF(4, 0.5, 13.5, 13.5));
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kPaper);
    p.drawText(QRectF(4, 0.5, 13.5, 13.5), Qt::AlignCenter, QStringLiteral("?"));
}

void PaintSendDlg(QPainter& p) {
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 11, 12));
    p.fillRect(QRectF(2, 2, 10, 3), QColor(50, 90, 170));
    for (qreal y : {7.0, 10.0})
        p.fillRect(QRectF(3.5, y, 7, 1.8), QColor(170, 170, 175));
    Arrow(p, QPointF(14, 7.5), QPointF(23.5, 7.5), QColor(30, 140, 60));
}

void PaintCtrlDlg(QPainter& p) {
    p.setBrush(kPaper);
    p.drawRect(QRectF(2.5, 1.5, 20, 12));
    p.fillRect(QRectF(3, 2, 19, 3), QColor(50, 90, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 160));
    // Two rows of four keys. The last one starts at x 18 and y 10 and ends at 21.5 and 12.5,
    // inside the dialog frame.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(4.5 + col * 4.5, 6.5 + row * 3.5, 3.5, 2.5));
}

void PaintLineMonitor(QPainter& p) {
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(0.5, 3.5, 5, 8));
    p.drawRect(QRectF(19.5, 3.5, 5, 8));
    Arrow(p, QPointF(7, 5.5), QPointF(18, 5.5), QColor(30, 110, 200));
    Arrow(p, QPointF(18, 9.5), QPointF(7, 9.5), QColor(200, 90, 30));
}

void PaintDispStop(QPainter& p) {
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 14, 11));
    p.setPen(QPen(QColor(120, 120, 120), 1.0));
    for (qreal y : {4.5, 7.0, 9.5})
        p.drawLine(QPointF(3.5, y), QPointF(13.5, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawRect(QRectF(17.5, 3, 2.2, 9));
    p.drawRect(QRectF(21.3, 3, 2.2, 9));
}

Painter PainterOf(int commandId) {
    switch (commandId) {
    case ID_FILE_NEW:
        return PaintNew;
    case ID_FILE_OPEN:
        return PaintOpen;
    case ID_FILE_SAVE:
        return PaintSave;
    case ID_EDIT_CUT:
        return PaintCut;
    case ID_EDIT_COPY:
        return PaintCopy;
    case ID_EDIT_PASTE:
        return PaintPaste;
    case ID_FILE_PRINT:
        return PaintPrint;
    case ID_FILE_PRINT_PREVIEW:
        return PaintPreview;
    case ID_APP_ABOUT:
        return PaintAbout;
    case ID_MAIN_CLEAR:
        return [](QPainter& p) { Panes(p, true); };
    case ID_SUB_CLEAR:
        return [](QPainter& p) { Panes(p, false); };
    case ID_SEND_DLG:
        return PaintSendDlg;
    case ID_CTRL_DLG:
        return PaintCtrlDlg;
    case ID_HEX_DISP:
        return [](QPainter& p) { Label(p, kHexDispImage); };
    case ID_LINE_MONITOR:
        return PaintLineMonitor;
    case ID_DISP_STOP:
        return PaintDispStop;
    default:
        return {};
    }
}

} // namespace

QSize ToolBarImageSize(int toolBarResource) {
    return toolBarResource == IDR_COMMMODE_BAR ? QSize(25, 15) : QSize(21, 15);
}

QIcon ToolBarIcon(int commandId, QSize size) {
    const Painter paint = PainterOf(commandId);
    if (!paint)
        return {};
    return QIcon(Draw(size, paint));
}

QIcon ToolBarLabelIcon(const ToolBarLabel& label, QSize size) {
    return QIcon(Draw(size, [&label](QPainter& p) { Label(p, label); }));
}

} // namespace ruvo
