/*
 * Checks how TextLineReader splits a file into lines and decodes them. Only CR LF and a lone CR
 * end a line. An LF alone stays inside the text, a final terminator adds no empty line, and a byte
 * order mark is dropped only at the very start of the file. Each line is decoded as UTF-8 when it
 * is valid and as Windows-1252 otherwise, a CR LF split across the reader's buffer still counts as
 * one terminator, and any path that is not an ordinary file is refused.
 */
#include "platform/platform_error.h"
#include "platform/text_line_reader.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace brassmoor {
namespace {

// Writes the bytes to a temporary file and collects lines until atEnd. An empty file therefore
// yields no lines at all.
QStringList readAll(const QByteArray& bytes) {
    test::TempTree tree;
    TextLineReader reader(tree.writeFile("list.txt", bytes));
    QStringList lines;
    while (!reader.atEnd())
        lines << reader.readLine();
    return lines;
}

struct LineCase {
    // Also serves as the name of each generated test.
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class TextLineReaderLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLineReaderLines, SplitsAtCrLfAndLoneCrOnly) {
    EXPECT_EQ(readAll(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Terminators, TextLineReaderLines,
    ::testing::Values(
        LineCase{"CrLf", "a\r\nb\r\n", {"a", "b"}}, LineCase{"Cr", "a\rb\r", {"a", "b"}},
        LineCase{"LfStaysInside", "a\nb\n", {"a\nb\n"}},
        LineCase{"NoFinalTerminator", "a\r\nb", {"a", "b"}}, LineCase{"OnlyCrLf", "\r\n", {""}},
        LineCase{"Empty", "", {}}, LineCase{"BlankInMiddle", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        LineCase{"CrCrLf", "a\r\r\n", {"a", ""}}, LineCase{"BlanksKept", "  a b \r\n", {"  a b "}},
        LineCase{"ByteOrderMarkDropped",
                 "\xEF\xBB\xBF"
                 "a\r\n\xEF\xBB\xBF"
                 "b",
                 {"a", "\xEF\xBB\xBF"
                       "b"}},
        LineCase{"OnlyByteOrderMark", "\xEF\xBB\xBF", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLineReader, DecodesUtf8WhenValidAndWindows1252Otherwise) {
    // The first line is valid UTF-8 and the second is not, yet the first still comes out as UTF-8
    // text, so the encoding is chosen line by line.
    const QStringList lines = readAll("caf\xC3\xA9\r\ncaf\xE9 \x80\x96\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::fromUtf8("café"));
    EXPECT_EQ(lines[1], QString::fromUtf8("café €–"));
}

TEST(TextLineReader, CrLfSplitAcrossTheReadBufferIsOneTerminator) {
    // The reader fills its buffer a mebibyte at a time: put a CR LF on the seam.
    const qsizetype chunk = 1 << 20;
    // The CR falls on the last byte of the first mebibyte and the LF on the first byte of the next
    // one.
    QByteArray bytes(chunk - 1, 'x');
    bytes += "\r\nlast\r\n";
    const QStringList lines = readAll(bytes);
    ASSERT_EQ(lines.size(), 2);
    // The first line keeps all its bytes with no stray CR, and no empty line appears between it
    // and "last".
    EXPECT_EQ(lines[0].size(), chunk - 1);
    EXPECT_EQ(lines[1], "last");
}

TEST(TextLineReader, RefusesWhatIsNotAnOrdinaryFileWithoutWaiting) {
    test::TempTree tree;
    // A FIFO with no writer would block a plain open forever.
    for (const QString& path :
         {tree.at("missing.txt"), tree.makeFifo("pipe"), tree.path(), QStringLiteral("/dev/zero")})
        EXPECT_THROW(TextLineReader{path}, PlatformError) << path.toStdString();
}

} // namespace
} // namespace brassmoor
