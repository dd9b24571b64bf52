#pragma once

#include <QHeaderView>
#include <QMimeData>
#include <QStringList>
#include <QTableView>
#include <optional>

namespace brassmoor {

// The local files and folders a drag carries (text/uri-list), in order; empty
// when it carries none.
QStringList DroppedLocalPaths(const QMimeData* data);

// The key code a Qt key has on the keyboard the list's handlers were written
// for (Delete is 46, Backspace 8, letters their capitals); 0 for keys without one.
int VirtualKeyCode(int qtKey);

// The copy list's view: one column of paths under a caption, rows of one
// fixed height; the header divider can be dragged past the right edge to
// reveal long names. A table view for its caption, its keys and its
// accessibility, with the rows' geometry worked out from their count: the
// table's row header would keep a record of every row (what ten million
// entries arriving at once cost the window beyond the list itself), so it
// stays hidden and detached from the model, and the view keeps nothing per
// row. Use visualRect and indexAt, not the table's row functions.
class CopyListView : public QTableView {
    Q_OBJECT

public:
    explicit CopyListView(QWidget* parent = nullptr);

    // The column header with the caption.
    QHeaderView* header() const { return horizontalHeader(); }

    // Sets the single column's width in pixels.
    void setColumnWidthPixels(int width);

    // Also keeps the accessible description telling the number of entries.
    void setModel(QAbstractItemModel* model) override;

    // The position (from 1) of the selected entry, if any.
    std::optional<int> selectedEntry() const;

    // The height of every row, in pixels.
    int uniformRowHeight() const { return m_rowHeight; }

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    // A double-click anywhere in the list, after the click has selected.
    void listDoubleClicked();
    // A key press: its key code and shift state (Shift 1, Ctrl 2, Alt 4).
    void listKeyDown(int keyCode, int shift);
    // Data dragged over the list; a handler sets *effect to Qt::IgnoreAction to
    // show that it cannot be dropped.
    void listDragOver(const QMimeData* data, Qt::DropAction* effect);
    // Local files and folders dropped on the list, in the dropped order.
    void listDropped(const QStringList& paths);
    // The context menu is asked for (right button, the Menu key, Shift+F10),
    // to pop up at this point on the screen.
    void listContextMenu(const QPoint& globalPosition);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // The view's own tooltip shows over the rows too, unless an entry has one.
    bool viewportEvent(QEvent* event) override;

    // The rows' geometry, painting and selection, from the row count alone.
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    QModelIndexList selectedIndexes() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    QSize viewportSizeHint() const override;
    int sizeHintForColumn(int column) const override;

private:
    int rowCount() const;
    int firstShownRow() const;
    // Whole rows that fit in the viewport, at least one.
    int rowsPerPage() const;
    // The row at a viewport y (the first shown one above the top).
    qint64 rowAtY(int y) const;
    // The viewport's y of a row's top, kept within what a QRect can hold.
    int rowTop(int row) const;

    void countChanged();
    void describeCount();
    // Where a menu asked for from the keyboard pops up: under the current row.
    QPoint keyboardMenuPosition() const;

    bool m_countPending = false;
    int m_rowHeight = 1;
    bool m_placingHeader = false;
    QPersistentModelIndex m_hovered;
};

} // namespace brassmoor
