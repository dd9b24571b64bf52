#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace brassmoor::test {

// A real temporary folder for a test, with helpers to lay out files in it.
class TempTree {
public:
    TempTree();
    // Removes the tree byte-wise, so names that are not valid UTF-8 go too.
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The folder's path, without a trailing separator.
    QString path() const { return m_dir.path(); }
    // path() + "/" + relative
    QString at(const QString& relative) const;

    // Creates the file (and its folders) with the given bytes; returns its path.
    QString writeFile(const QString& relative, const QByteArray& bytes = QByteArray());
    QString makeFolder(const QString& relative);
    // Creates a FIFO; returns its path.
    QString makeFifo(const QString& relative);

    static QByteArray readFile(const QString& path);

private:
    QTemporaryDir m_dir;
};

} // namespace brassmoor::test
