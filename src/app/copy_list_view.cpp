#include "copy_list_view.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolTip>
#include <QUrl>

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
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
}

void CopyListView::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* old = this->model()) {
        disconnect(old, &QAbstractItemModel::rowsInserted, this, &CopyListView::countChanged);
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, &CopyListView::countChanged);
        disconnect(old, &QAbstractItemModel::modelReset, this, &CopyListView::countChanged);
    }
    QTableView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &CopyListView::countChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CopyListView::countChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &CopyListView::countChanged);
    }
    describeCount();
}

// Entries may come one at a time by the million: the count is told once the
// event loop next runs, not for every row.
void CopyListView::countChanged() {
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

std::optional<int> CopyListView::selectedEntry() const {
    if (!selectionModel())
        return std::nullopt;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().row() + 1;
}

void CopyListView::mouseDoubleClickEvent(QMouseEvent* event) {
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
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    Q_EMIT listKeyDown(VirtualKeyCode(event->key()), shift);
    QTableView::keyPressEvent(event);
}

// Drags are judged by the handler, not by the model, which takes no drops.
void CopyListView::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void CopyListView::dragMoveEvent(QDragMoveEvent* event) {
    Qt::DropAction effect = event->proposedAction();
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
    Q_EMIT listContextMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                       : keyboardMenuPosition());
}

QPoint CopyListView::keyboardMenuPosition() const {
    const QRect row = visualRect(currentIndex());
    const QPoint local =
        row.isValid() && viewport()->rect().intersects(row) ? row.bottomLeft() : QPoint(0, 0);
    return viewport()->mapToGlobal(local);
}

void CopyListView::setColumnWidthPixels(int width) {
    header()->resizeSection(0, width);
}

bool CopyListView::viewportEvent(QEvent* event) {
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

} // namespace brassmoor
