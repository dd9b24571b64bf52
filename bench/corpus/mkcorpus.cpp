// mkcorpus DIR KIND -- builds one of the benchmark corpora of bench/ in DIR
// (which must be absent or empty), the same names, sizes and bytes on every
// run and every machine.
//
//   small  20,000 files of 1-16 KiB in 2,000 folders down to depth 6: 200 names
//          shared by 10 files each (in 10 different folders), 6 dot-files and
//          6 dot-folders, names with spaces and UTF-8 (é, 日本, Ü)
//   large  big0.bin .. big3.bin, 256 MiB each of pseudo-random bytes
//   tree   200,000 empty files in 20,000 folders down to depth 8
//   dupes  the small corpus's names, folders and sizes, where the second half
//          of the files (in creation order) repeats the bytes of the first
//
// mkcorpus --version prints the stamp bench/lib.sh keeps in corpus-KIND.done;
// bump kVersion whenever the output changes, and record the new digests in
// bench/corpus/check.
//
// Everything is decided by one plan drawn from xoshiro256** with a fixed seed
// per kind, using no std:: distribution (their results differ between
// standard libraries); names are spelled as UTF-8 bytes; creation follows the
// plan, never a folder listing; umask is fixed so modes do not vary either.
// Modification times are the times of creation.

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kVersion = "mkcorpus 1";

[[noreturn]] void fail(const std::string& what, const std::string& path) {
    std::fprintf(stderr, "mkcorpus: %s %s: %s\n", what.c_str(), path.c_str(), std::strerror(errno));
    std::exit(1);
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) {
        // The state words come from a 64-bit LCG run from the seed.
        for (std::uint64_t& word : state_) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            word = seed ^ (seed >> 29);
        }
    }

    std::uint64_t next() {
        const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t shifted = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= shifted;
        state_[3] = std::rotl(state_[3], 45);
        return result;
    }

    // A number in [0, n), from the high 32 bits.
    std::uint32_t below(std::uint32_t n) {
        return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32);
    }

    // Fills bytes in little-endian order whatever the machine's byte order.
    void fill(unsigned char* bytes, std::size_t count) {
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            const std::uint64_t word = next();
            for (int k = 0; k < 8; ++k)
                bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
        }
        if (i < count) {
            const std::uint64_t word = next();
            for (int k = 0; i < count; ++i, ++k)
                bytes[i] = static_cast<unsigned char>(word >> (8 * k));
        }
    }

private:
    std::uint64_t state_[4];
};

std::string numbered(std::string_view prefix, unsigned number, int digits,
                     std::string_view suffix) {
    char digitsText[16];
    std::snprintf(digitsText, sizeof digitsText, "%0*u", digits, number);
    std::string name(prefix);
    name += digitsText;
    name += suffix;
    return name;
}

struct Folder {
    std::string path; // full path
    int depth;
};

struct Plan {
    std::vector<Folder> folders;                 // parents before children
    std::vector<std::vector<std::string>> files; // names, per folder
    std::vector<std::vector<std::uint32_t>> sizes;
    // Per file: the number (in creation order) of the file whose bytes it
    // repeats, or -1 for bytes of its own.
    std::vector<std::vector<long>> copyOf;
};

// Grows a random tree: every new folder goes below a folder picked uniformly
// from those above maxDepth. folders[0] is the root.
template <typename Namer>
void growFolders(Plan& plan, Rng& rng, const std::string& root, unsigned count, int maxDepth,
                 Namer name) {
    plan.folders.push_back({root, 0});
    std::vector<std::size_t> open{0};
    for (unsigned i = 1; i < count; ++i) {
        const std::size_t parent = open[rng.below(static_cast<std::uint32_t>(open.size()))];
        const int depth = plan.folders[parent].depth + 1;
        plan.folders.push_back({plan.folders[parent].path + '/' + name(i), depth});
        if (depth < maxDepth)
            open.push_back(plan.folders.size() - 1);
    }
}

void addFile(Plan& plan, std::size_t folder, std::string name, std::uint32_t size) {
    plan.files.resize(plan.folders.size());
    plan.sizes.resize(plan.folders.size());
    plan.files[folder].push_back(std::move(name));
    plan.sizes[folder].push_back(size);
}

// UTF-8 spelled out so the source's encoding does not matter.
constexpr std::string_view kCafe = "caf\xC3\xA9";               // café
constexpr std::string_view kNihon = "\xE6\x97\xA5\xE6\x9C\xAC"; // 日本
constexpr std::string_view kUeber = "\xC3\x9C"
                                    "ber";                   // Über
constexpr std::string_view kResume = "r\xC3\xA9sum\xC3\xA9"; // résumé
constexpr std::string_view kExtensions[] = {".txt", ".jpg", ".png", ".pdf", ".csv",  ".json",
                                            ".log", ".bin", ".md",  ".dat", ".html", ""};

std::string smallFolderName(Rng& rng, unsigned i) {
    static constexpr std::string_view words[] = {"docs_",    "photos_", "music_",    "src_",
                                                 "archive_", "backup_", "projects_", "misc_",
                                                 "data_",    "old_"};
    const unsigned style = rng.below(100);
    if (style < 5)
        return numbered(std::string(kCafe) + ' ', i, 4, "");
    if (style < 10)
        return numbered(std::string(kNihon) + ' ', i, 4, "");
    if (style < 14)
        return numbered(std::string(kUeber) + ' ', i, 4, "");
    if (style < 24)
        return numbered("New folder ", i, 4, "");
    return numbered(words[rng.below(std::size(words))], i, 4, "");
}

// Names of the files whose names occur once: a five-digit number each.
std::string smallFileName(Rng& rng, unsigned i) {
    static constexpr std::string_view stems[] = {"img_", "doc_", "f", "track", "scan", "log_"};
    const std::string_view extension = kExtensions[rng.below(std::size(kExtensions))];
    const unsigned style = rng.below(100);
    if (style < 3)
        return numbered(std::string(kResume) + ' ', i, 5, ".txt");
    if (style < 5)
        return numbered(std::string(kNihon) + ' ', i, 5, ".txt");
    if (style < 7)
        return numbered("\xC3\x9C"
                        "bersicht ",
                        i, 5, ".pdf"); // Übersicht
    if (style < 15)
        return numbered("copy of ", i, 5, extension);
    return numbered(stems[rng.below(std::size(stems))], i, 5, extension);
}

// Names that 10 files each carry: a three- or four-digit number each.
std::string sharedFileName(unsigned i) {
    switch (i % 5) {
    case 0:
        return numbered("IMG_", i, 4, ".JPG");
    case 1:
        return numbered("notes ", i, 3, ".txt");
    case 2:
        return numbered(std::string(kCafe) + ' ', i, 3, ".md");
    case 3:
        return numbered("index", i, 3, ".html");
    default:
        return numbered(std::string(kNihon) + '_', i, 3, ".csv");
    }
}

std::uint32_t smallSize(Rng& rng) {
    return 1024 + rng.below(16 * 1024 - 1024 + 1);
}

Plan planSmall(const std::string& root) {
    constexpr unsigned kFolders = 1994, kSharedNames = 200, kCopies = 10, kFiles = 20000;
    static constexpr std::string_view dotFiles[] = {".profile",      ".gitattributes",
                                                    ".editorconfig", ".directory",
                                                    ".nomedia",      ".hidden notes.txt"};
    static constexpr std::string_view dotFolders[] = {".git",        ".cache",  ".thumbnails",
                                                      ".Trash-1000", ".vscode", ".config"};
    Rng rng(0x5EED'0001'B2A5'5000ULL);
    Plan plan;
    growFolders(plan, rng, root, kFolders, 6, [&](unsigned i) { return smallFolderName(rng, i); });
    auto anyFolder = [&] { return static_cast<std::size_t>(rng.below(kFolders)); };

    // Dot-folders are leaves below folders above depth 6.
    std::vector<std::size_t> hiddenFolders;
    for (std::string_view name : dotFolders) {
        std::size_t parent = anyFolder();
        while (plan.folders[parent].depth >= 6)
            parent = anyFolder();
        plan.folders.push_back(
            {plan.folders[parent].path + '/' + std::string(name), plan.folders[parent].depth + 1});
        hiddenFolders.push_back(plan.folders.size() - 1);
    }

    for (unsigned name = 0; name < kSharedNames; ++name) {
        std::vector<std::size_t> used;
        while (used.size() < kCopies) {
            const std::size_t folder = anyFolder();
            bool seen = false;
            for (std::size_t other : used)
                seen = seen || other == folder;
            if (seen)
                continue;
            used.push_back(folder);
            const std::uint32_t size = smallSize(rng);
            addFile(plan, folder, sharedFileName(name), size);
        }
    }
    // (One draw a statement: the order of a call's arguments is unspecified.)
    for (std::string_view name : dotFiles) {
        const std::size_t folder = anyFolder();
        const std::uint32_t size = smallSize(rng);
        addFile(plan, folder, std::string(name), size);
    }
    // The rest have names of their own; two go into each dot-folder.
    const unsigned unique =
        kFiles - kSharedNames * kCopies - static_cast<unsigned>(std::size(dotFiles));
    for (unsigned i = 0; i < unique; ++i) {
        const std::size_t folder =
            i < 2 * hiddenFolders.size() ? hiddenFolders[i / 2] : anyFolder();
        std::string fileName = smallFileName(rng, i);
        const std::uint32_t size = smallSize(rng);
        addFile(plan, folder, std::move(fileName), size);
    }
    return plan;
}

Plan planTree(const std::string& root) {
    constexpr unsigned kFolders = 20000, kFiles = 200000;
    Rng rng(0x5EED'0003'7EEE'0000ULL);
    Plan plan;
    growFolders(plan, rng, root, kFolders, 8, [](unsigned i) { return numbered("dir", i, 5, ""); });
    for (unsigned i = 0; i < kFiles; ++i)
        addFile(plan, rng.below(kFolders), numbered("f", i, 6, ""), 0);
    return plan;
}

// The small plan with its second half of files made copies of the first.
Plan planDupes(const std::string& root) {
    Plan plan = planSmall(root);
    std::vector<std::pair<std::size_t, std::size_t>> order; // (folder, file) in creation order
    for (std::size_t f = 0; f < plan.files.size(); ++f)
        for (std::size_t i = 0; i < plan.files[f].size(); ++i)
            order.emplace_back(f, i);
    plan.copyOf.resize(plan.files.size());
    for (std::size_t f = 0; f < plan.files.size(); ++f)
        plan.copyOf[f].assign(plan.files[f].size(), -1);
    const std::size_t half = order.size() / 2;
    for (std::size_t k = order.size() - half; k < order.size(); ++k) {
        const auto [f, i] = order[k];
        const auto [of, oi] = order[k - (order.size() - half)];
        plan.sizes[f][i] = plan.sizes[of][oi];
        plan.copyOf[f][i] = static_cast<long>(k - (order.size() - half));
    }
    return plan;
}

Plan planLarge(const std::string& root) {
    Plan plan;
    plan.folders.push_back({root, 0});
    for (unsigned i = 0; i < 4; ++i)
        addFile(plan, 0, numbered("big", i, 1, ".bin"), 256U << 20);
    return plan;
}

void writeFile(const std::string& path, std::uint64_t size, Rng& content,
               std::vector<unsigned char>& buffer) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        fail("cannot create", path);
    std::setvbuf(file, nullptr, _IONBF, 0); // each fwrite is one write
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t chunk =
            left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        content.fill(buffer.data(), chunk);
        if (std::fwrite(buffer.data(), 1, chunk, file) != chunk)
            fail("cannot write", path);
        left -= chunk;
    }
    if (std::fclose(file) != 0)
        fail("cannot write", path);
}

struct Totals {
    std::uint64_t files = 0, folders = 0, bytes = 0;
    int depth = 0;
};

Totals build(const Plan& plan, std::uint64_t contentSeed) {
    Rng content(contentSeed);
    std::vector<unsigned char> buffer(4 << 20);
    Totals totals;
    std::vector<std::string> written; // paths in creation order
    for (std::size_t f = 0; f < plan.folders.size(); ++f) {
        const Folder& folder = plan.folders[f];
        if (f > 0) {
            std::error_code error;
            if (!std::filesystem::create_directory(folder.path, error)) {
                errno = error ? error.value() : EEXIST;
                fail("cannot create folder", folder.path);
            }
        }
        ++totals.folders;
        if (folder.depth > totals.depth)
            totals.depth = folder.depth;
        if (f >= plan.files.size())
            continue;
        for (std::size_t i = 0; i < plan.files[f].size(); ++i) {
            const std::string path = folder.path + '/' + plan.files[f][i];
            const long copyOf = f < plan.copyOf.size() ? plan.copyOf[f][i] : -1;
            if (copyOf >= 0) {
                std::error_code error;
                if (!std::filesystem::copy_file(written[static_cast<std::size_t>(copyOf)], path,
                                                error)) {
                    errno = error ? error.value() : EEXIST;
                    fail("cannot copy to", path);
                }
            } else {
                writeFile(path, plan.sizes[f][i], content, buffer);
            }
            written.push_back(path);
            ++totals.files;
            totals.bytes += plan.sizes[f][i];
        }
    }
    return totals;
}

int usage() {
    std::fprintf(stderr, "usage: mkcorpus DIR small|large|tree|dupes\n       mkcorpus --version\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("%.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
        return 0;
    }
    if (argc != 3)
        return usage();
    std::string root = argv[1];
    const std::string_view kind = argv[2];
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root.empty() || (kind != "small" && kind != "large" && kind != "tree" && kind != "dupes"))
        return usage();

    ::umask(022);
    std::error_code error;
    if (std::filesystem::exists(root, error)) {
        if (!std::filesystem::is_directory(root, error) ||
            !std::filesystem::is_empty(root, error)) {
            std::fprintf(stderr, "mkcorpus: %s exists and is not an empty folder\n", root.c_str());
            return 1;
        }
    } else if (!std::filesystem::create_directories(root, error)) {
        errno = error.value();
        fail("cannot create folder", root);
    }

    const auto start = std::chrono::steady_clock::now();
    Totals totals;
    if (kind == "small")
        totals = build(planSmall(root), 0xC0DE'0001'0000'0001ULL);
    else if (kind == "dupes")
        totals = build(planDupes(root), 0xC0DE'0004'0000'0004ULL);
    else if (kind == "large")
        totals = build(planLarge(root), 0xC0DE'0002'0000'0002ULL);
    else
        totals = build(planTree(root), 0xC0DE'0003'0000'0003ULL);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("%.*s: kind=%.*s dir=%s files=%llu folders=%llu depth=%d bytes=%llu seconds=%.1f\n",
                static_cast<int>(kVersion.size()), kVersion.data(), static_cast<int>(kind.size()),
                kind.data(), root.c_str(), static_cast<unsigned long long>(totals.files),
                static_cast<unsigned long long>(totals.folders), totals.depth,
                static_cast<unsigned long long>(totals.bytes), seconds);
    return 0;
}
