/*
 * Gives each test its own temporary folder and builds files, folders and fifos in it by relative
 * path. Setup failures throw std::runtime_error, so a test stops before it runs on a wrong tree.
 * The destructor deletes the whole tree.
 */
#include "temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace brassmoor::test {

TempTree::TempTree() {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

TempTree::~TempTree() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; anything left is ignored.
    std::filesystem::remove_all(QFile::encodeName(m_dir.path()).toStdString(), ignored);
}

QString TempTree::at(const QString& relative) const {
    return m_dir.path() + u'/' + relative;
}

QString TempTree::writeFile(const QString& relative, const QByteArray& bytes) {
    const QString full = at(relative);
    // The parent folders are made first; a failure here shows up as the open failing below.
    // Truncate replaces an existing file.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + full.toStdString());
    return full;
}

QString TempTree::makeFolder(const QString& relative) {
    const QString full = at(relative);
    if (!QDir().mkpath(full))
        throw std::runtime_error("cannot create " + full.toStdString());
    return full;
}

QString TempTree::makeFifo(const QString& relative) {
    const QString full = at(relative);
    QDir().mkpath(QFileInfo(full).path());
    // Mode 0600; an existing path makes mkfifo fail and throw.
    if (::mkfifo(QFile::encodeName(full).constData(), 0600) != 0)
        throw std::runtime_error("cannot create fifo " + full.toStdString());
    return full;
}

QByteArray TempTree::readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace brassmoor::test
