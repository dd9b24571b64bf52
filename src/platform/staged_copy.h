#pragma once

#include "unique_fd.h"

#include <QByteArray>
#include <QtGlobal>
#include <sys/types.h>

namespace brassmoor {

// How a folder's file system lets a finished copy take a name without ever
// replacing a file that took the name first, best first. Linux's own file
// systems have them all; FUSE mounts of FAT and exFAT sticks, cloud folders
// and some shares have none but the last.
enum class PlacementWay : quint8 {
    UnnamedLink,     // an unnamed O_TMPFILE file, linked in under the name
    NoReplaceRename, // a named temporary renamed with RENAME_NOREPLACE
    HardLink,        // a named temporary hard-linked under the name, then removed
    Reservation,     // the name created empty with O_EXCL, the temporary renamed over it
};

// Finds the best way the folder (open, O_PATH will do) allows, with
// throwaway files of its own that it removes again. A folder where nothing
// can be created gets Reservation: the copy then meets the real failure.
PlacementWay ProbePlacementWay(int folderFd);

// The prefix of every temporary file a copy leaves in a destination while it
// works, so that leftovers can be recognised.
const char* TemporaryPrefix();

// A fresh temporary's name: the prefix, this machine, this process and when
// it started, and random bits, so that a later run can tell whether the
// process that wrote it is still alive.
QByteArray NewTemporaryName();

// Removes the temporaries that runs on this machine left in the folder when
// they were killed: those whose process is gone. A temporary of a running
// process (another copy still writing it) or of another machine is kept.
// Gives how many were removed.
int RemoveStaleTemporaries(int folderFd);

// A finished copy waiting for its name in its folder: the open file, and the
// temporary name it has in the named ways. Whatever is not placed is removed.
class StagedCopy {
public:
    explicit StagedCopy(int folderFd = -1)
        : m_folder(folderFd) {}
    // Closes the file first, then removes a named temporary: some file
    // systems bring back a file removed while open.
    ~StagedCopy();
    StagedCopy(StagedCopy&& other) noexcept;
    StagedCopy& operator=(StagedCopy&&) = delete;
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    int folder() const { return m_folder; }
    // Keeps a folder descriptor of its own, for a copy that may outlive the
    // one it was made with.
    void keepFolderOpen();
    int fd() const { return m_fd.get(); }
    bool isNamed() const { return !m_temporaryName.isEmpty(); }
    bool isEmpty() const { return !m_fd.isOpen() && m_temporaryName.isEmpty(); }

    // Closes a complete named temporary, which needs only its name from now
    // on (an unnamed one stays open: its descriptor is all it has).
    void closeFile();

    // Creates the empty temporary with these permission bits: unnamed for
    // UnnamedLink, named otherwise. Gives 0 or the errno value.
    int create(PlacementWay way, mode_t permissions);

    // Gives the copy `name` if it is free: 0 when placed, EEXIST when the name
    // is taken, or another errno value (the copy then stays staged).
    int placeIfFree(const QByteArray& name, PlacementWay way);

    // Gives the copy `name`, replacing a file or link there in one step.
    // Gives 0 or an errno value.
    int placeReplacing(const QByteArray& name);

private:
    friend PlacementWay ProbePlacementWay(int folderFd);
    int linkUnnamed(const QByteArray& name);
    int placeByReservation(const QByteArray& name);

    int m_folder;
    UniqueFd m_ownFolder;
    UniqueFd m_fd;
    QByteArray m_temporaryName;
};

} // namespace brassmoor
