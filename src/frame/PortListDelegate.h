#pragma once
// Draws the opened list of a port combo box: each entry as its COM number
// with its device beside it ("COM3  /dev/ttyUSB0", "COM5  usb-FTDI_...",
// "COM6  rfc2217://rack-7:3001"; "COM7" for a number without a device),
// while the entries themselves stay "1" to "24" (entry i is port i + 1), and
// so does what the closed box shows.
//
// The rows are drawn by the box's own delegate, lent a row that holds the
// entry's list text, so the list keeps the look the style gives it. The
// device of entry i is its data under DeviceRole (none: no device); the owner
// sets it, and calls FitList() after, so that the opened list is wide enough
// for its longest entry. UI thread only.

#include <QAbstractItemDelegate>
#include <QStringListModel>

class QComboBox;

namespace ruvo {

class PortListDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static constexpr int DeviceRole = Qt::UserRole + 1;

    // Takes over the drawing of the combo box's list; the box owns it.
    explicit PortListDelegate(QComboBox* combo);

    // What the list shows for an entry of the box.
    static QString ListText(const QModelIndex& entry);
    // Widens the opened list to its longest entry.
    void FitList();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The lent row: entry's row in m_shown, holding its list text.
    QModelIndex Shown(const QModelIndex& entry) const;

    QComboBox* m_combo;
    QAbstractItemDelegate* m_own;
    mutable QStringListModel m_shown;
};

} // namespace ruvo
