#include "file_content.h"

#include "native_path.h"
#include "unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace brassmoor {

namespace {

// Large reads, so that big files cost few system calls.
constexpr size_t kBufferBytes = size_t(256) << 10;

struct OpenFile {
    UniqueFd fd;
    qint64 size = 0;
};

// Non-blocking so that a FIFO without a writer or a device cannot hold us up;
// both are refused once open.
std::optional<OpenFile> openOrdinary(const QString& path) {
    UniqueFd fd(
        ::open(ToNativeBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return OpenFile{std::move(fd), st.st_size};
}

// Fills `buffer` with up to `size` bytes, fewer only at the end of the file:
// the number read, or -1 when reading fails.
qint64 readUpTo(int fd, char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n > 0)
            got += size_t(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            return -1;
    }
    return qint64(got);
}

std::unique_ptr<char[]> newBuffer() {
    return std::make_unique_for_overwrite<char[]>(kBufferBytes);
}

struct FreeHashState {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};
using HashState = std::unique_ptr<XXH3_state_t, FreeHashState>;

HashState newHashState() {
    HashState state(XXH3_createState());
    if (!state || XXH3_128bits_reset(state.get()) == XXH_ERROR)
        throw std::bad_alloc();
    return state;
}

ContentHash digestOf(const XXH3_state_t* state) {
    const XXH128_hash_t hash = XXH3_128bits_digest(state);
    return {hash.low64, hash.high64};
}

struct Outcome {
    bool same = false;          // the source holds exactly the candidate's bytes
    bool candidateRead = false; // the candidate was read without a fault
};

// Reads `candidate` and, while the two agree, `source` beside it (no source
// agrees with nothing). With `hash`, the candidate is read to its end into it;
// without, reading stops at the first difference.
Outcome readAlongside(const std::optional<OpenFile>& source, const OpenFile& candidate,
                      XXH3_state_t* hash) {
    bool same = source && source->size == candidate.size;
    if (!same && !hash)
        return {false, true};
    const std::unique_ptr<char[]> candidateBytes = newBuffer();
    const std::unique_ptr<char[]> sourceBytes = same ? newBuffer() : nullptr;
    for (;;) {
        const qint64 got = readUpTo(candidate.fd.get(), candidateBytes.get(), kBufferBytes);
        if (got < 0)
            return {false, false};
        if (hash)
            XXH3_128bits_update(hash, candidateBytes.get(), size_t(got));
        if (same) {
            // Asking for one byte more where the candidate ended shows whether
            // the source ends there too.
            const size_t wanted = std::min(size_t(got) + 1, kBufferBytes);
            same = readUpTo(source->fd.get(), sourceBytes.get(), wanted) == got &&
                   std::memcmp(sourceBytes.get(), candidateBytes.get(), size_t(got)) == 0;
        }
        if (got < qint64(kBufferBytes))
            return {same, true};
        if (!same && !hash)
            return {false, true};
    }
}

} // namespace

std::optional<ContentHash> HashOpenFile(int fd) {
    const HashState hash = newHashState();
    const std::unique_ptr<char[]> bytes = newBuffer();
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, bytes.get(), kBufferBytes, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return digestOf(hash.get());
        XXH3_128bits_update(hash.get(), bytes.get(), size_t(got));
        offset += got;
    }
}

std::optional<ContentHash> HashFileContent(const QString& path) {
    const std::optional<OpenFile> file = openOrdinary(path);
    if (!file)
        return std::nullopt;
    const HashState hash = newHashState();
    if (!readAlongside(std::nullopt, *file, hash.get()).candidateRead)
        return std::nullopt;
    return digestOf(hash.get());
}

bool SameFileContent(const QString& a, const QString& b) {
    const std::optional<OpenFile> first = openOrdinary(a);
    if (!first)
        return false;
    const std::optional<OpenFile> second = openOrdinary(b);
    return second && readAlongside(first, *second, nullptr).same;
}

Comparison CompareAndHash(const QString& source, const QString& candidate) {
    const std::optional<OpenFile> file = openOrdinary(candidate);
    if (!file)
        return {};
    const HashState hash = newHashState();
    const Outcome outcome = readAlongside(openOrdinary(source), *file, hash.get());
    if (!outcome.candidateRead)
        return {};
    return {outcome.same, digestOf(hash.get())};
}

std::vector<SizedName> OrdinaryFilesIn(const QString& folderPath) {
    std::vector<SizedName> files;
    const int fd =
        ::open(ToNativeBytes(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return files;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::fdopendir(fd), ::closedir);
    if (!folder) {
        ::close(fd);
        return files;
    }
    while (const dirent* entry = ::readdir(folder.get())) {
        // The type the listing gives saves a stat for all but files (and file
        // systems that give no type).
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        const qsizetype length = qsizetype(std::strlen(entry->d_name));
        struct stat st {};
        if (!IsDecodableName(entry->d_name, length) ||
            ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        files.push_back({QString::fromUtf8(entry->d_name, length), st.st_size});
    }
    return files;
}

} // namespace brassmoor
