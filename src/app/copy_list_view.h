#pragma once

#include <QTreeView>

namespace brassmoor {

// The copy list's view: one column of paths, rows of one height, no tree
// decoration; the header divider can be dragged past the right edge to reveal
// long names.
class CopyListView : public QTreeView {
    Q_OBJECT

public:
    explicit CopyListView(QWidget* parent = nullptr);

    // Sets the single column's width in pixels.
    void setColumnWidthPixels(int width);

protected:
    // The view's own tooltip shows over the rows too, unless an entry has one.
    bool viewportEvent(QEvent* event) override;
};

} // namespace brassmoor
