#pragma once

#include "list/copy_list_model.h"

#include <QStringList>

namespace brassmoor::test {

// Every entry of the list, first to last.
inline QStringList entries(const CopyListModel& list) {
    QStringList texts;
    for (int i = 1; i <= list.EntryCount(); ++i)
        texts << list.EntryText(i);
    return texts;
}

} // namespace brassmoor::test
