#include "folder_walk.h"

#include "platform/directory_search.h"
#include "platform/native_path.h"
#include "report/handler_identities.h"
#include "report/trap.h"

#include <unordered_set>

namespace brassmoor {

namespace {

struct IdentityHash {
    std::size_t operator()(const EntryIdentity& id) const noexcept {
        return std::hash<quint64>()(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
    }
};

// The folders entered in one walk, by device and inode.
class EnteredFolders {
public:
    EnteredFolders() { m_seen.reserve(4096); }

    // True the first time a folder is seen; a folder whose identity cannot be
    // read is let through (it will simply list as nothing).
    bool enter(const std::optional<EntryIdentity>& id) { return !id || m_seen.insert(*id).second; }

private:
    std::unordered_set<EntryIdentity, IdentityHash> m_seen;
};

// Lists one folder: appends its walkable subfolders to `subfolders` and, when
// `files` is given, the paths of its files (the folder joined with each name)
// to it. Subfolders already entered are left out when `checkSubfolders` is set;
// otherwise the caller checks each folder as it opens it, which spares a stat
// per subfolder.
void listFolder(DirectorySearch& search, const QString& folder, QStringList& subfolders,
                QStringList* files, bool checkSubfolders, EnteredFolders& entered,
                EventPump& pump) {
    pump.yield();
    for (unsigned entries = 1; search.advance(); ++entries) {
        // The pump throttles itself; asking it every few entries is as good and
        // spares a clock read per entry.
        if (entries % 16 == 0)
            pump.yield();
        // The listing already knows what each entry is; only folders cost a stat.
        if (search.kind() != EntryKind::Folder) {
            if (files) {
                QString path = folder;
                search.appendName(path);
                files->append(std::move(path));
            }
            continue;
        }
        QString name;
        search.appendName(name);
        // "." and "..", and hidden folders, which are never entered.
        if (name.startsWith(u'.') || name.contains(u'?'))
            continue;
        if (!checkSubfolders || entered.enter(search.identity()))
            subfolders.append(folder + name + kNativeSeparator);
    }
}

} // namespace

void GetSubFolders(QStringList& folders, bool recurse, EventPump& pump) {
    EnteredFolders entered;
    QStringList level;
    for (const QString& folder : folders) {
        if (entered.enter(IdentityOf(folder)))
            level.append(folder);
    }

    // Level by level; nothing reaches `folders` until every level is listed.
    QStringList found;
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& folder : level) {
            DirectorySearch search(folder, SearchMask::FilesAndFolders);
            listFolder(search, folder, next, nullptr, true, entered, pump);
        }
        found += next;
        if (!recurse)
            break;
        level = std::move(next);
    }

    folders.reserve(folders.size() + found.size());
    for (QString& folder : found) {
        pump.yield();
        folders.append(std::move(folder));
    }
}

std::vector<WalkedFolder> WalkFolderTree(const QString& folder, EventPump& pump) {
    EnteredFolders entered;
    // Breadth-first, the order in which folders are listed is the order of the
    // folder list, so the list itself serves as the queue. A folder is checked
    // against those entered when it is opened; the first path to reach it comes
    // first in the queue, so it is the one kept.
    std::vector<WalkedFolder> walked;
    walked.push_back({folder, std::nullopt});
    std::size_t kept = 0;
    for (std::size_t i = 0; i < walked.size(); ++i) {
        DirectorySearch search(walked[i].path, SearchMask::Everything);
        if (!entered.enter(search.folderIdentity()))
            continue;
        QStringList subfolders;
        QStringList files;
        listFolder(search, walked[i].path, subfolders, &files, false, entered, pump);
        walked[i].filePaths = std::move(files);
        for (QString& subfolder : subfolders)
            walked.push_back({std::move(subfolder), std::nullopt});
        if (kept != i)
            walked[kept] = std::move(walked[i]);
        ++kept;
    }
    walked.resize(kept);
    return walked;
}

QStringList GetFiles(const QString& folder, const QString& pattern, UiService& ui) {
    Trap trap(ui, handler_identity::GetFiles);
    QStringList names;
    QString path = folder;
    std::optional<DirectorySearch> search;
    QString name;

    trap.step(100, [&] { names.reserve(100); });
    trap.step(102, [&] {
        if (!path.endsWith(kNativeSeparator))
            path += kNativeSeparator;
    });
    trap.step(104, [&] {
        search.emplace(path + pattern, SearchMask::AllFiles);
        name = search->next();
    });
    while (!name.isEmpty()) {
        // The list grows geometrically, so a huge folder is not copied over and
        // over as fixed-size growth would.
        trap.step(114, [&] { names.append(name); });
        trap.step(116, [&] {
            // A listing that fails part-way ends here rather than storing the
            // last name again.
            name.clear();
            name = search->next();
        });
    }
    return names;
}

} // namespace brassmoor
