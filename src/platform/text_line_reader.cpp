#include "text_line_reader.h"

#include "native_path.h"
#include "platform_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brassmoor {

namespace {

constexpr qsizetype kChunk = 1 << 20;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five unassigned
// codes there map to the C1 controls of the same value, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeCp1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

} // namespace

QString DecodeLine(QByteArrayView bytes) {
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return decodeCp1252(bytes);
}

TextLineReader::TextLineReader(const QString& path) {
    // Non-blocking until it is known to be an ordinary file: a FIFO or a device
    // picked as a list file must not hang the window or fill the memory.
    m_fd = ::open(ToNativeBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        throw PlatformError::fromErrno(errno);
    struct stat st {};
    const int error = ::fstat(m_fd, &st) != 0 ? errno
                      : S_ISDIR(st.st_mode)   ? EISDIR
                      : !S_ISREG(st.st_mode)  ? -1
                                              : 0;
    if (error != 0) {
        ::close(m_fd);
        m_fd = -1;
        if (error < 0)
            throw PlatformError(QStringLiteral("Not an ordinary file"));
        throw PlatformError::fromErrno(error);
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

TextLineReader::TextLineReader(StandardInput)
    : m_fd(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)) {
    if (m_fd < 0)
        throw PlatformError::fromErrno(errno);
}

TextLineReader::~TextLineReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TextLineReader::fill() {
    if (m_eof)
        return false;
    // The unread tail moves to the front of the same allocation: removing it
    // from the front would only move the array's start, and the next reserve
    // would then take fresh memory for every block read.
    const qsizetype kept = m_buffer.size() - m_pos;
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(kept));
        m_buffer.truncate(kept);
    }
    m_pos = 0;
    // A file without CRs is one long line: grow geometrically so that reading
    // it stays linear.
    if (m_buffer.capacity() < kept + kChunk)
        m_buffer.reserve(std::max(kept + kChunk, 2 * m_buffer.capacity()));
    m_buffer.resize(kept + kChunk);
    ssize_t got;
    do {
        got = ::read(m_fd, m_buffer.data() + kept, kChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int error = errno;
        m_buffer.resize(kept);
        throw PlatformError::fromErrno(error);
    }
    m_buffer.resize(kept + got);
    if (got == 0)
        m_eof = true;
    if (m_startOfFile && (m_buffer.size() >= 3 || m_eof)) {
        m_startOfFile = false;
        if (m_buffer.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }
    return got > 0;
}

bool TextLineReader::atEnd() {
    while (m_pos >= m_buffer.size() || m_startOfFile) {
        if (!fill() && m_eof)
            return m_pos >= m_buffer.size();
    }
    return false;
}

QByteArrayView TextLineReader::readRawLineView() {
    if (m_startOfFile)
        atEnd(); // drops a byte-order mark before the first line
    qsizetype searchFrom = m_pos;
    for (;;) {
        const qsizetype cr = m_buffer.indexOf('\r', searchFrom);
        if (cr >= 0 && (cr + 1 < m_buffer.size() || m_eof)) {
            const QByteArrayView line = QByteArrayView(m_buffer).sliced(m_pos, cr - m_pos);
            m_pos = cr + 1;
            if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n')
                ++m_pos;
            return line;
        }
        if (m_eof) {
            const QByteArrayView line = QByteArrayView(m_buffer).sliced(m_pos);
            m_pos = m_buffer.size();
            return line;
        }
        // No complete terminator in the buffer yet (or a CR as its last byte,
        // which may be the first half of CR LF): read on.
        const qsizetype consumed = m_pos;
        searchFrom = cr >= 0 ? cr : m_buffer.size();
        fill();
        searchFrom -= consumed;
    }
}

} // namespace brassmoor
