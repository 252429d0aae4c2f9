/*
 * Draws a combo box's list entries with longer texts than the entries themselves hold. Painting
 * and measuring copy the composed text into a private model at the same row, then let the view's
 * previous delegate work on that row, so the look stays the style's own. FitList() widens the list
 * separately, from the texts as they are when it is called.
 */
#include "frame/PortListDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace ruvo {

PortListDelegate::PortListDelegate(QComboBox* combo)
    : QAbstractItemDelegate(combo), m_combo(combo), m_own(combo->view()->itemDelegate()) {
    // m_own was read before this; afterwards the view would return this delegate and paint() would
    // call itself. QComboBox::setItemDelegate() would delete the old delegate, which is still
    // used.
    combo->view()->setItemDelegate(this);
}

QString PortListDelegate::ListText(const QModelIndex& entry) {
    // The number comes from the row, so the entries must stand in port order from COM1.
    const QString name = QStringLiteral("COM%1").arg(entry.row() + 1);
    const QString device = entry.data(DeviceRole).toString();
    return device.isEmpty() ? name : name + QStringLiteral("  ") + device;
}

QModelIndex PortListDelegate::Shown(const QModelIndex& entry) const {
    // Grows on demand and never shrinks: with 4 rows held, entry row 6 adds 7 - 4 = 3.
    if (m_shown.rowCount() <= entry.row()) {
        m_shown.insertRows(m_shown.rowCount(), entry.row() + 1 - m_shown.rowCount());
    }
    const QModelIndex row = m_shown.index(entry.row());
    m_shown.setData(row, ListText(entry));
    return row;
}

void PortListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    m_own->paint(painter, option, Shown(index));
}

QSize PortListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    return m_own->sizeHint(option, Shown(index));
}

void PortListDelegate::FitList() {
    // As wide as the list of a box whose entries were the list texts: the
    // width of a closed box that shows the longest of them.
    const QFontMetrics metrics = m_combo->fontMetrics();
    int widest = 0;
    for (int i = 0; i < m_combo->count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(ListText(
                                      m_combo->model()->index(i, m_combo->modelColumn()))));
    }
    QStyleOptionComboBox option;
    option.initFrom(m_combo);
    // The style adds the box's frame and arrow to the bare text width.
    const QSize box =
        m_combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, 0), m_combo);
    // The list's window holds the list and its frame.
    QWidget* window = m_combo->view()->parentWidget();
    (window ? window : m_combo->view())->setMinimumWidth(box.width());
}

} // namespace ruvo
