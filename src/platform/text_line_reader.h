#pragma once

#include <QByteArray>
#include <QString>

namespace brassmoor {

// Decodes one line's bytes: UTF-8 when valid, Windows-1252 otherwise.
QString DecodeLine(QByteArrayView bytes);

// Reads a text file line by line. A line ends at CR LF or at a lone CR, neither
// of which belongs to the line; a lone LF stays inside the line. The end of the
// file right after a terminator starts no further line. Each line is decoded as
// UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise; a UTF-8 byte-order
// mark at the very start of the file is dropped.
//
// Opening and reading throw PlatformError; the file is closed by the destructor.
class TextLineReader {
public:
    explicit TextLineReader(const QString& path);
    // Reads standard input, whatever it is (a pipe, a terminal): the command
    // line's list of paths. Standard input itself stays open.
    struct StandardInput {};
    explicit TextLineReader(StandardInput);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    bool atEnd();
    QString readLine() { return DecodeLine(readRawLine()); }
    // The next line's bytes, undecoded, for callers that split it further
    // before decoding (a list file whose lines end in a lone LF).
    QByteArray readRawLine() { return readRawLineView().toByteArray(); }
    // The same bytes without a copy, valid until the reader is next used.
    QByteArrayView readRawLineView();

private:
    bool fill(); // reads more bytes; false at the end of the file

    int m_fd = -1;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_startOfFile = true;
};

} // namespace brassmoor
