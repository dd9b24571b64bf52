#include "destination.h"

#include "list/add_folder.h"
#include "platform/directory_search.h"
#include "platform/file_attributes.h"
#include "platform/platform_error.h"
#include "report/handler_identities.h"
#include "report/trap.h"

#include <algorithm>

namespace brassmoor {

bool IsBlankDestination(const QString& destinationText) {
    return std::all_of(destinationText.begin(), destinationText.end(),
                       [](QChar c) { return c == u' '; });
}

bool FolderFound(const QString& destinationText) {
    // A folder given with its trailing slash is listed; one that may be written
    // to but not listed is still a destination.
    try {
        if (!FirstMatch(destinationText, SearchMask::FilesAndFolders).isEmpty())
            return true;
    } catch (const PlatformError&) {
    }
    // The search hides dot-folders, but one typed as the destination is still
    // the folder the user means (~/.backup, say), with or without the slash.
    return IsExistingFolder(destinationText);
}

bool IsExistingFolder(const QString& path) {
    try {
        return QueryAttributes(path).folder;
    } catch (const PlatformError&) {
        return false;
    }
}

QString DestinationFolderPath(const QString& destinationText, QChar separator) {
    return destinationText.endsWith(separator) ? destinationText : destinationText + separator;
}

void BrowseForDestination(UiService& ui, PointerControl& pointer,
                          const std::function<void(const QString&)>& setDestination) {
    Trap trap(ui, handler_identity::PushButton9_Click);
    QString path;
    trap.step(100, [&] { path = BrowseForFolder(ui, kAddFolderPrompt); });
    if (trap.test(102, [&] { return path.isEmpty(); }))
        return;
    trap.step(104, [&] { pointer.setPointer(Pointer::Busy); });
    if (trap.test(106, [&] { return path.endsWith(kNativeSeparator); }))
        trap.step(108, [&] { setDestination(path); });
    else
        trap.step(110, [&] { setDestination(path + kNativeSeparator); });
    trap.step(112, [&] { pointer.setPointer(Pointer::Default); });
}

} // namespace brassmoor
