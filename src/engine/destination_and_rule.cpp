/*
 * Maps the stored "Option" number to a duplicate rule and back, and runs the destination browse
 * button as a chain of numbered trap steps under one handler identity, so a failing step is
 * reported with its own number. A cancelled browse returns at the empty-path test, before the busy
 * pointer is shown.
 */
#include "destination_and_rule.h"

#include "list/add_folder.h"
#include "platform/native_path.h"
#include "platform/settings_area.h"
#include "report/handler_identities.h"
#include "report/trap.h"

namespace brassmoor {

std::optional<DuplicateRule> RuleToRestore(const QString& storedOption) {
    switch (StoredNumber(storedOption)) {
    case 1:
        return DuplicateRule::RenameFromPath;
    case 2:
        return DuplicateRule::CounterAtEnd;
    case 3:
        return DuplicateRule::Overwrite;
    default:
        return std::nullopt;
    }
}

// The enum's values are the stored numbers, so OptionText(DuplicateRule::CounterAtEnd) gives "2",
// which RuleToRestore reads back as the same rule.
QString OptionText(DuplicateRule rule) {
    return QString::number(static_cast<int>(rule));
}

void BrowseForDestination(UiService& ui, PointerControl& pointer,
                          const std::function<void(const QString&)>& setDestination) {
    Trap trap(ui, handler_identity::PushButton9_Click);
    QString path;
    trap.step(100, [&] { path = BrowseForFolder(ui, kAddFolderPrompt); });
    if (trap.test(102, [&] { return path.isEmpty(); }))
        return;
    trap.step(104, [&] { pointer.setPointer(Pointer::Busy); });
    // A chosen "/home/a" is set as "/home/a/" at step 110; "/" already ends in the separator and
    // is set as it stands at step 108.
    if (trap.test(106, [&] { return path.endsWith(kNativeSeparator); }))
        trap.step(108, [&] { setDestination(path); });
    else
        trap.step(110, [&] { setDestination(path + kNativeSeparator); });
    trap.step(112, [&] { pointer.setPointer(Pointer::Default); });
}

} // namespace brassmoor
