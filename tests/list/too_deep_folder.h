#pragma once

#include <QString>

namespace brassmoor::test {

// A chain of folders below `parent` whose full path grows past the system's path
// limit, so that listing its lowest folders by path fails (also for root, whom
// permission bits would not stop). Holds a file at every level. Removed again
// through relative names, which a plain recursive removal could not do.
class TooDeepFolder {
public:
    explicit TooDeepFolder(const QString& parent, int levels = 18);
    ~TooDeepFolder();
    TooDeepFolder(const TooDeepFolder&) = delete;
    TooDeepFolder& operator=(const TooDeepFolder&) = delete;

    // The top of the chain.
    QString path() const { return m_path; }
    // The name of every folder in the chain.
    static QString levelName(int level);

private:
    QString m_path;
    int m_levels;
};

} // namespace brassmoor::test
