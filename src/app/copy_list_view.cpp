#include "copy_list_view.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

namespace brassmoor {

CopyListView::CopyListView(QWidget* parent)
    : QTreeView(parent) {
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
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
    return QTreeView::viewportEvent(event);
}

} // namespace brassmoor
