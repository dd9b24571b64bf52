#include "pruning.h"

#include "report/handler_identities.h"
#include "report/trap.h"

#include <exception>
#include <vector>

namespace brassmoor {

namespace {

// Lower-cases `text` into `out` as QString::toLower does. Most paths are ASCII,
// where that is plain A-Z to a-z and needs no allocation per entry; anything
// else goes through QString::toLower itself.
void lowerInto(QStringView text, QString& out) {
    out.resize(text.size());
    QChar* target = out.data();
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80) {
            out = text.toString().toLower();
            return;
        }
        *target++ = QChar(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
    }
}

void removeMatching(CopyListModel& list, const QString& text, bool containing) {
    const QString wanted = text.toLower();
    std::vector<int> marked;
    QString lowered;
    list.ForEachEntry([&](int position, QStringView entry) {
        lowerInto(entry, lowered);
        if (lowered.contains(wanted) == containing)
            marked.push_back(position);
    });
    // One pass over the list, the same outcome as removing from the highest
    // marked position down.
    list.RemoveEntries(marked);
}

void promptAndRemove(CopyListModel& list, UiService& ui, PointerControl& pointer,
                     const QString& identity, const QString& prompt, bool containing) {
    Trap trap(ui, identity);
    QString answer;
    trap.step(100, [&] { answer = ui.inputBox(prompt, kApplicationTitle); });
    if (trap.test(102, [&] { return answer.isEmpty(); }))
        return;
    trap.step(104, [&] { pointer.setPointer(Pointer::Busy); });
    trap.step(106, [&] { removeMatching(list, answer, containing); });
    trap.step(108, [&] { pointer.setPointer(Pointer::Arrow); });
}

} // namespace

void RemoveEntriesContaining(CopyListModel& list, const QString& text) {
    removeMatching(list, text, true);
}

void RemoveEntriesNotContaining(CopyListModel& list, const QString& text) {
    removeMatching(list, text, false);
}

void PromptRemoveEntriesContaining(CopyListModel& list, UiService& ui, PointerControl& pointer) {
    promptAndRemove(list, ui, pointer, handler_identity::PushButton17_Click,
                    kRemoveContainingPrompt, true);
}

void PromptRemoveEntriesNotContaining(CopyListModel& list, UiService& ui, PointerControl& pointer) {
    promptAndRemove(list, ui, pointer, handler_identity::PushButton11_Click,
                    kRemoveNotContainingPrompt, false);
}

void ClearList(CopyListModel& list, UiService& ui) {
    Trap trap(ui, handler_identity::PushButton6_Click);
    trap.step(100, [&] { list.ClearEntries(); });
}

void RemoveSelectedEntry(CopyListModel& list, std::optional<int> selected) {
    if (!selected)
        return;
    try {
        list.RemoveEntry(*selected);
    } catch (const std::exception&) {
        // Removal by double-click or key never reports.
    }
}

void RemoveSelectedEntryOnKey(CopyListModel& list, std::optional<int> selected, int keyCode) {
    if (keyCode == kDeleteKeyCode)
        RemoveSelectedEntry(list, selected);
}

} // namespace brassmoor
