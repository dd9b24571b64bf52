#pragma once

#include "list/copy_list_model.h"
#include "platform/pointer_control.h"
#include "platform/ui_service.h"

#include <QString>
#include <optional>

namespace brassmoor {

inline const QString kRemoveContainingPrompt = QStringLiteral("Remove entries containing: ");
inline const QString kRemoveNotContainingPrompt = QStringLiteral("Remove entries not containing: ");

// The key code that removes the selected entry (the Delete key).
inline constexpr int kDeleteKeyCode = 46;

// Remove every entry whose lower-cased text contains (or does not contain) the
// lower-cased `text`. Both sides use the same full Unicode lower-case mapping;
// "*" and "?" are ordinary characters.
void RemoveEntriesContaining(CopyListModel& list, const QString& text);
void RemoveEntriesNotContaining(CopyListModel& list, const QString& text);

// "Remove Entries Containing X" and "Remove Entries Not Containing X": ask for
// the text, then prune under the busy pointer and leave the arrow pointer.
// Cancel or an empty answer does nothing. Trapped with their own identities.
void PromptRemoveEntriesContaining(CopyListModel& list, UiService& ui, PointerControl& pointer);
void PromptRemoveEntriesNotContaining(CopyListModel& list, UiService& ui, PointerControl& pointer);

// "Clear List", trapped with its own identity.
void ClearList(CopyListModel& list, UiService& ui);

// Removes the selected entry (double-click). No selection, or a position that is
// no longer in the list, does nothing: these removals never report.
void RemoveSelectedEntry(CopyListModel& list, std::optional<int> selected);

// The same for a key press: only the Delete key removes, whatever the modifiers.
void RemoveSelectedEntryOnKey(CopyListModel& list, std::optional<int> selected, int keyCode);

} // namespace brassmoor
