/*
 * Shows a single-column table whose rows all share one fixed height, and places those rows by its
 * own arithmetic rather than through the row header. The vertical scroll bar therefore counts
 * rows, not pixels, which keeps very long lists cheap to lay out and paint. Keys, drops,
 * double-clicks and context-menu requests are passed on as signals for a handler to act on. Row
 * insertions, removals and resets are gathered into one queued update of the accessible count.
 * DroppedLocalPaths and VirtualKeyCode turn drop data and Qt keys into the plain values those
 * signals carry.
 */
#include "copy_list_view.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <limits>

namespace brassmoor {

QStringList DroppedLocalPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        QString path = url.toLocalFile();
        // A folder URL may end in a separator; the root keeps its own.
        if (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        paths << path;
    }
    return paths;
}

// Maps a Qt key to the numeric code that listKeyDown carries. Letters and digits keep their Qt
// values, the listed keys get fixed codes, and any other key gives 0.
int VirtualKeyCode(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same codes as their capitals and digits
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

CopyListView::CopyListView(QWidget* parent)
    : QTableView(parent) {
    // Looks and keys of a one-column list: no grid, no row numbers, Tab leaves
    // the list, the caption sits on the left.
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The corner button sits where the row header meets the caption; without
    // the row header it is never wanted (the table would size it to nothing).
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->hide();
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Every row has this height, the font's line height plus 4 (for example 16 + 4 = 20). All the
    // row arithmetic below multiplies or divides by it, and it is computed only here.
    m_rowHeight = fontMetrics().height() + 4;
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // The view judges drops itself (see dragMoveEvent). No insertion marker is shown because a
    // drop emits paths instead of placing them at a row.
    setAcceptDrops(true);
    setDropIndicatorShown(false);
}

// Moves the three count signals from the old model to the new one, so countChanged fires only for
// the model on show. The count is then described at once, so the description is right even with no
// model ("No files to copy").
void CopyListView::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* old = this->model()) {
        disconnect(old, &QAbstractItemModel::rowsInserted, this, &CopyListView::countChanged);
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, &CopyListView::countChanged);
        disconnect(old, &QAbstractItemModel::modelReset, this, &CopyListView::countChanged);
    }
    QTableView::setModel(model);
    // The rows' geometry is this view's own: the row header sees no rows.
    verticalHeader()->setModel(nullptr);
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &CopyListView::countChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CopyListView::countChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &CopyListView::countChanged);
    }
    describeCount();
}

// Entries may come one at a time by the million: the count is told, and the
// scroll range set and the rows repainted, once the event loop next runs, not
// for every row.
void CopyListView::countChanged() {
    // The layout is deferred as well; when it runs, updateGeometries resets the scroll range from
    // the new row count.
    scheduleDelayedItemsLayout();
    // m_countPending collapses a burst: a thousand rows inserted in one pass queue a single
    // describeCount, which clears the flag when it runs.
    if (m_countPending)
        return;
    m_countPending = true;
    QMetaObject::invokeMethod(this, &CopyListView::describeCount, Qt::QueuedConnection);
}

void CopyListView::describeCount() {
    m_countPending = false;
    const int count = model() ? model()->rowCount() : 0;
    setAccessibleDescription(count == 0   ? QStringLiteral("No files to copy")
                             : count == 1 ? QStringLiteral("1 file to copy")
                                          : QStringLiteral("%1 files to copy").arg(count));
}

// Returns the selected row numbered from 1 (row 0 gives 1), or nothing when there is no selection
// model or no selection. Single selection makes the first selected row the only one.
std::optional<int> CopyListView::selectedEntry() const {
    if (!selectionModel())
        return std::nullopt;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().row() + 1;
}

void CopyListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first, so the selection and current row already follow the click when
    // listDoubleClicked is emitted.
    QTableView::mouseDoubleClickEvent(event);
    Q_EMIT listDoubleClicked();
}

void CopyListView::keyPressEvent(QKeyEvent* event) {
    // The platform turns the Menu key into a context menu event; Shift+F10 it
    // leaves to the widget.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        Q_EMIT listContextMenu(keyboardMenuPosition());
        return;
    }
    // Packs the modifiers into bits: Shift is 1, Control 2, Alt 4, so Ctrl+Shift gives 3.
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    // Every other key is reported first and then still handled by the table, so arrows and paging
    // move the cursor through moveCursor after the signal.
    Q_EMIT listKeyDown(VirtualKeyCode(event->key()), shift);
    QTableView::keyPressEvent(event);
}

// Drags are judged by the handler, not by the model, which takes no drops.
void CopyListView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering is judged exactly as moving is, so the handler sees the first position too.
    dragMoveEvent(event);
}

void CopyListView::dragMoveEvent(QDragMoveEvent* event) {
    Qt::DropAction effect = event->proposedAction();
    // effect starts as the source's proposal, and the handler may change it through the pointer.
    // IgnoreAction from the handler refuses the drag.
    Q_EMIT listDragOver(event->mimeData(), &effect);
    // The drop only reads the paths: it answers "copied" whatever the source
    // proposes, so a file manager never deletes what was dragged, and a source
    // that can only move finds no drop here.
    if (effect == Qt::IgnoreAction || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CopyListView::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedLocalPaths(event->mimeData());
    // A drop needs at least one local path and a source that allows copying. The handler is not
    // asked again here; it only receives the paths.
    if (paths.isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT listDropped(paths);
}

void CopyListView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // A mouse request opens at the pointer; any other reason opens at the current row, as
    // Shift+F10 does.
    Q_EMIT listContextMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                       : keyboardMenuPosition());
}

// Uses the bottom-left corner of the current row when any part of it is in view, or the viewport's
// top-left otherwise, and returns that point in screen coordinates. For example, with 20-pixel
// rows and the current row second on screen, the local point is (0, 39).
QPoint CopyListView::keyboardMenuPosition() const {
    const QRect row = visualRect(currentIndex());
    const QPoint local =
        row.isValid() && viewport()->rect().intersects(row) ? row.bottomLeft() : QPoint(0, 0);
    return viewport()->mapToGlobal(local);
}

void CopyListView::setColumnWidthPixels(int width) {
    header()->resizeSection(0, width);
}

// Keeps m_hovered on the row under the pointer so paintEvent can draw the hover state. Tooltips
// are answered here: the row's ToolTipRole text, or the view's own tooltip when the row has none
// or the pointer is below the last row. Returning true keeps the base view from handling the
// tooltip again.
bool CopyListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hovered = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
        m_hovered = QModelIndex();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString tip = indexAt(help->pos()).data(Qt::ToolTipRole).toString();
        if (tip.isEmpty())
            tip = toolTip();
        QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QTableView::viewportEvent(event);
}

int CopyListView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

// The bar's value is the index of the top row shown, not a pixel offset.
int CopyListView::firstShownRow() const {
    return verticalScrollBar()->value();
}

// Counts the whole rows that fit, at least 1, so the page step and scroll range never use 0. For
// example, 205 / 20 gives 10.
int CopyListView::rowsPerPage() const {
    return std::max(1, viewport()->height() / m_rowHeight);
}

// Gives the row under a viewport y, counted from the first shown row; a negative y is taken as 0.
// For example, y 45 with first row 100 gives 102. The result may pass the last row, so callers
// compare it with rowCount.
qint64 CopyListView::rowAtY(int y) const {
    return firstShownRow() + qint64(std::max(0, y) / m_rowHeight);
}

// For example, row 102 with first row 100 gives 40. The result may be negative or below the
// viewport. Far-off rows are clamped to a quarter of INT_MAX, so adding a row height or rect size
// later still fits in int.
int CopyListView::rowTop(int row) const {
    const qint64 top = qint64(row - firstShownRow()) * m_rowHeight;
    constexpr qint64 far = std::numeric_limits<int>::max() / 4;
    return int(std::clamp(top, -far, far));
}

QRect CopyListView::visualRect(const QModelIndex& index) const {
    // Only column-0 rows under the root have a rect; any other index gets an empty QRect, which
    // callers treat as not shown.
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    return QRect(header()->sectionViewportPosition(0), rowTop(index.row()),
                 header()->sectionSize(0), m_rowHeight);
}

QModelIndex CopyListView::indexAt(const QPoint& point) const {
    if (!model() || point.y() < 0)
        return {};
    const qint64 row = rowAtY(point.y());
    // A point below the last row, or outside column 0 (where logicalIndexAt gives -1), hits
    // nothing.
    if (row >= rowCount() || header()->logicalIndexAt(point.x()) != 0)
        return {};
    return model()->index(int(row), 0, rootIndex());
}

void CopyListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    // Runs any deferred layout first, so rowsPerPage and the scroll range match the current row
    // count.
    executeDelayedItemsLayout();
    const int row = index.row();
    const int page = rowsPerPage();
    int first = firstShownRow();
    // With a 10-row page showing from row 0: EnsureVisible on row 25 sets first to 16, making row
    // 25 the last shown, and PositionAtCenter gives 20.
    switch (hint) {
    case PositionAtTop:
        first = row;
        break;
    case PositionAtBottom:
        first = row - page + 1;
        break;
    case PositionAtCenter:
        first = row - page / 2;
        break;
    case EnsureVisible:
        if (row < first)
            first = row;
        else if (row >= first + page)
            first = row - page + 1;
        break;
    }
    // setValue clamps into the bar's range, so a negative first (row 2 at the bottom of a 10-row
    // page) shows from row 0.
    verticalScrollBar()->setValue(first);
}

void CopyListView::paintEvent(QPaintEvent* event) {
    const int rows = rowCount();
    // With no rows or no delegate nothing is painted at all.
    if (rows == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    QPainter painter(viewport());
    const QRect area = event->rect();
    // Only rows that cross the dirty rectangle are painted. For example, y 0 to 199 with 20-pixel
    // rows from row 100 paints rows 100 to 109, capped at the last row.
    const int first = int(rowAtY(area.top()));
    const int last = int(std::min<qint64>(rows - 1, rowAtY(area.bottom())));
    const QModelIndex current = currentIndex();
    // The focus frame goes on the current row only while the view or its viewport has focus.
    const bool focused = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selection = selectionModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        QStyleOptionViewItem option = base;
        option.rect = visualRect(index);
        if (selection && selection->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == m_hovered)
            option.state |= QStyle::State_MouseOver;
        // A row's own ItemIsEnabled flag matters only while the view is enabled; a disabled row is
        // drawn with the Disabled palette group.
        if (option.state & QStyle::State_Enabled) {
            const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
            if (!enabled)
                option.state &= ~QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focused && index == current)
            option.state |= QStyle::State_HasFocus;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

// Places the caption above the rows and sets the scroll ranges: the rows
// scroll one at a time, and the single column, like a table's, does not
// scroll sideways.
void CopyListView::updateGeometries() {
    // m_placingHeader keeps a nested call, made while the margins and caption are being placed,
    // from repeating the work.
    if (m_placingHeader)
        return;
    m_placingHeader = true;
    int height = 0;
    // The caption's height is its size hint kept within its minimum and maximum. max() keeps
    // clamp's range valid if the maximum is below the minimum. A hidden caption takes no room.
    if (!header()->isHidden())
        height = std::clamp(header()->sizeHint().height(), header()->minimumHeight(),
                            std::max(header()->minimumHeight(), header()->maximumHeight()));
    setViewportMargins(0, height, 0, 0);
    const QRect shown = viewport()->geometry();
    header()->setGeometry(shown.left(), shown.top() - height, shown.width(), height);
    // The row header, hidden, is kept out of the way as a table keeps it.
    verticalHeader()->setGeometry(shown.left(), shown.top(), 0, shown.height());

    const int page = rowsPerPage();
    // The range is in rows. With 25 rows and a 10-row page it runs from 0 to 15, so the last page
    // ends on the last row; fewer rows than a page gives 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, rowCount() - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setPageStep(1);
    header()->setOffset(0);
    m_placingHeader = false;
    QAbstractItemView::updateGeometries();
}

void CopyListView::scrollContentsBy(int dx, int dy) {
    // The bar counts rows; the viewport moves by pixels.
    QAbstractItemView::scrollContentsBy(
        dx, int(std::clamp<qint64>(qint64(dy) * m_rowHeight, -viewport()->height() - 1,
                                   viewport()->height() + 1)));
}

int CopyListView::horizontalOffset() const {
    return header()->offset();
}

int CopyListView::verticalOffset() const {
    // Gives the first shown row's pixel offset, saturated at INT_MAX for very long lists.
    return int(
        std::min<qint64>(qint64(firstShownRow()) * m_rowHeight, std::numeric_limits<int>::max()));
}

QModelIndex CopyListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    // With no rows there is nowhere to move; with no current row, any move lands on row 0.
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= rowsPerPage();
        break;
    case MovePageDown:
        row += rowsPerPage();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // The result is clamped to the list, so Page Down from row 95 of 100 with a 10-row page gives
    // 99. Left and right keep the row, and the modifiers are ignored.
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

void CopyListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel())
        return;
    const QRect area = rect.normalized();
    const int rows = rowCount();
    QItemSelection rowsHit;
    // Selects from the row at the rectangle's top to the row at its bottom, capped at the last
    // row. A rectangle wholly above the viewport or below the last row selects nothing, but the
    // command is still applied, so a Clear flag still clears.
    if (rows > 0 && area.bottom() >= 0) {
        const qint64 top = rowAtY(area.top());
        const qint64 bottom = std::min<qint64>(rows - 1, rowAtY(area.bottom()));
        if (top <= bottom)
            rowsHit.select(model()->index(int(top), 0, rootIndex()),
                           model()->index(int(bottom), 0, rootIndex()));
    }
    selectionModel()->select(rowsHit, command);
}

QRegion CopyListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || !range.isValid())
            continue;
        const QRect top = visualRect(range.topLeft().sibling(range.top(), 0));
        const QRect bottom = visualRect(range.topLeft().sibling(range.bottom(), 0));
        // Each range becomes a strip from its first row to its last, cut to the viewport plus one
        // row above and below. This keeps the region small for ranges far longer than the view.
        region += top.united(bottom).intersected(shown.adjusted(0, -m_rowHeight, 0, m_rowHeight));
    }
    return region;
}

QModelIndexList CopyListView::selectedIndexes() const {
    QModelIndexList indexes;
    if (!selectionModel())
        return indexes;
    // Only indexes directly under the root are returned; selections elsewhere in the model are
    // left out.
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (index.parent() == rootIndex())
            indexes << index;
    return indexes;
}

bool CopyListView::isIndexHidden(const QModelIndex&) const {
    // Every row under the root is laid out; the view has no way to hide one.
    return false;
}

QSize CopyListView::viewportSizeHint() const {
    // Width is the column's and height covers all rows, capped at QWIDGETSIZE_MAX; a million
    // 20-pixel rows would exceed that cap and are clamped to it.
    return QSize(header()->length(),
                 int(std::min<qint64>(qint64(rowCount()) * m_rowHeight, QWIDGETSIZE_MAX)));
}

// What a double-click on the caption's divider sizes the column to: the rows
// in view, as a table measures them.
int CopyListView::sizeHintForColumn(int column) const {
    // Any other column, or no model, gives -1.
    if (!model() || column != 0)
        return -1;
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int first = firstShownRow();
    // Measures from the first shown row through first + page, clamped to the last row. That covers
    // one page plus a row, so sizing the column never walks the whole model.
    const int last = std::min(rowCount() - 1, first + rowsPerPage());
    int width = 0;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return width;
}

} // namespace brassmoor
