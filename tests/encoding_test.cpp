// The encodings lines are shown in: found from the files' bytes, decoded
// character by character, a byte that does not decode left as it is; and the
// Difference window showing a Shift_JIS pair in Japanese.
#include "core/difference/difference.h"
#include "core/difference/encoding.h"
#include "core/files/file_services.h"
#include "core/scan/line_reader.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "ui/difference_model.h"
#include "ui/frm_difference.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <iomanip>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace twinlook {
namespace {

using testing::findControl;
using testing::TestDir;

// Japanese lines of a measurement log, in code page 932 (Shift_JIS) and EUC-JP.
const std::string kShiftJis = "\x91\xaa\x92\xe8\x93\xfa,\x91\x95\x92u,\x8c\x8b\x89\xca\r\n"
                              "2027-01-03,\x91\xe6\x88\xea\x8d\x86\x8b@,\x90\xb3\x8f\xed\r\n"
                              "2027-01-03,\x91\xe6\x93\xf1\x8d\x86\x8b@,\x90\xb3\x8f\xed\r\n";
const std::string kShiftJisLast = "2027-01-04,\x91\xe6\x88\xea\x8d\x86\x8b@,\x88\xd9\x8f\xed\x82"
                                  "\xa0\x82\xe8\r\n"; // 異常あり
const std::string kShiftJisNow = "2027-01-04,\x91\xe6\x88\xea\x8d\x86\x8b@,\x90\xb3\x8f\xed\r\n";

std::string eucJp() {
    // The same lines in EUC-JP.
    return "\xc2\xac\xc4\xea\xc6\xfc,\xc1\xf5\xc3\xd6,\xb7\xeb\xb2\xcc\r\n"
           "2027-01-03,\xc2\xe8\xb0\xec\xb9\xe6\xb5\xa1,\xc0\xb5\xbe\xef\r\n"
           "2027-01-03,\xc2\xe8\xc6\xf3\xb9\xe6\xb5\xa1,\xc0\xb5\xbe\xef\r\n"
           "2027-01-04,\xc2\xe8\xb0\xec\xb9\xe6\xb5\xa1,\xb0\xdb\xbe\xef\xa4\xa2\xa4\xea\r\n";
}

// utf8 in UTF-16 of the byte order, after its byte order mark, as the
// platform's own converter writes it: iconv(1) on Linux, MultiByteToWideChar
// on Windows.
std::string utf16(const TestDir& dir, const std::string& utf8, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
#ifdef _WIN32
    static_cast<void>(dir);
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), n);
    for (const wchar_t unit : wide) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
#else
    dir.createFile("iconv-in.txt", utf8);
    const std::string command = std::string("iconv -f UTF-8 -t ") +
                                (bigEndian ? "UTF-16BE" : "UTF-16LE") + " '" +
                                dir.path("iconv-in.txt") + "'";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (pipe != nullptr) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
#endif
    return out;
}

// The lines of a file as the window's reader splits them, each decoded in
// encoding from its place in the file: the parts of line ends left out,
// bytes that do not decode as [HH]. Each byte must be in one character.
std::vector<std::string> decodedLines(const std::string& path, const std::string& encoding,
                                      LineEnds ends) {
    InputFile file(path);
    EXPECT_TRUE(file.isOpen()) << path;
    LineReader reader(file, std::size_t{64} * 1024, nullptr);
    reader.setLineEnds(ends);
    std::vector<std::string> lines;
    for (std::int64_t number = 1; !reader.atEnd(); ++number) {
        const LineSpan span = reader.readLine();
        const ShownLine shown = excerptOf(file, span, number, 0, 0, span.length);
        std::string text;
        std::size_t next = 0;
        for (const DecodedCharacter& c : decodeCharacters(shown.excerpt, encoding, shown.start)) {
            EXPECT_EQ(c.offset, next) << "line " << number;
            next = c.offset + c.length;
            if (c.hidden) {
                continue;
            }
            if (c.utf8.empty()) {
                std::ostringstream hex;
                hex << '[' << std::uppercase << std::hex << std::setw(2) << std::setfill('0')
                    << static_cast<int>(static_cast<unsigned char>(shown.excerpt[c.offset])) << ']';
                text += hex.str();
            } else {
                text += c.utf8;
            }
        }
        EXPECT_EQ(next, shown.excerpt.size()) << "line " << number;
        lines.push_back(text);
    }
    return lines;
}

TEST(Encoding, IsFoundFromTheFilesBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string encoding;
    };
    const std::vector<Case> cases = {
        {"ascii", "2027-01-03,OK\r\n", "UTF-8"},
        {"utf8", "caf\xc3\xa9,\xe6\xad\xa3\xe5\xb8\xb8\r\n", "UTF-8"},
        {"utf8WithAMark",
         "\xef\xbb\xbf"
         "a\r\n",
         "UTF-8"},
        {"shiftJis", kShiftJis + kShiftJisLast, "Shift_JIS"},
        {"eucJp", eucJp(), "EUC-JP"},
        {"windows1252",
         "R\xe9sum\xe9,caf\xe9,Stra\xdf"
         "e,na\xefve,\xc5ngstr\xf6m\r\nZ\xfcrich,Gen\xe8ve\r\n",
         "windows-1252"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectEncoding(c.bytes), c.encoding);
    }
}

// Each byte in exactly one character; a byte that does not decode alone, as
// it is, and the decoding goes on after it.
TEST(Encoding, DecodesCharacterByCharacter) {
    const auto text = [](const std::vector<DecodedCharacter>& all) {
        std::string joined;
        for (const DecodedCharacter& c : all) {
            joined += c.utf8.empty() ? "?" : c.utf8;
            joined += '|';
        }
        return joined;
    };
    const std::vector<DecodedCharacter> line = decodeCharacters("a\x88\xd9\x8f\xed!", "Shift_JIS");
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(text(line), "a|\xe7\x95\xb0|\xe5\xb8\xb8|!|"); // a 異 常 !
    EXPECT_EQ(line[1].offset, 1u);
    EXPECT_EQ(line[1].length, 2u);
    EXPECT_EQ(line[3].offset, 5u);
    // 0xA0 is no Shift_JIS; 0x81 before a space starts nothing.
    EXPECT_EQ(text(decodeCharacters("\xa0x\x81 y", "Shift_JIS")), "?|x|?| |y|");
    EXPECT_EQ(text(decodeCharacters("caf\xe9", "windows-1252")), "c|a|f|\xc3\xa9|");
    EXPECT_EQ(text(decodeCharacters("\xb0\xdb", "EUC-JP")), "\xe7\x95\xb0|");
    EXPECT_EQ(text(decodeCharacters("caf\xc3\xa9\xe9", "UTF-8")), "c|a|f|\xc3\xa9|?|");
}

// UTF-16 files as iconv writes them, shown line by line as the byte reader
// splits them: at the byte 0D, so that in little-endian order the next line
// starts on the CR's second byte, at an odd offset. Each line is decoded from
// its place in the file; the bytes of CR and LF units left in a line are its
// line end's; what is not UTF-16 shows as bytes.
TEST(Encoding, ShowsUtf16LinesFromTheirPlaceInTheFile) {
    TestDir dir;
    const std::string bom = "\xef\xbb\xbf"; // U+FEFF, the byte order mark, as text
    struct Case {
        const char* name;
        std::string utf8;
        bool bigEndian;
        std::string appended; // bytes after iconv's
        LineEnds ends;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"littleEndianCrLf",
         "\xe6\xad\xa3\xe5\xb8\xb8\r\n\xe7\x95\xb0\xe5\xb8\xb8\xe3\x81\x82\xe3\x82\x8a\r\n",
         false,
         "",
         LineEnds::Cr,
         {bom + "\xe6\xad\xa3\xe5\xb8\xb8", "\xe7\x95\xb0\xe5\xb8\xb8\xe3\x81\x82\xe3\x82\x8a",
          ""}}, // 正常 / 異常あり
        {"bigEndianCrLf",
         "\xe6\xad\xa3\xe5\xb8\xb8\r\n\xe7\x95\xb0\xe5\xb8\xb8\xe3\x81\x82\xe3\x82\x8a\r\n",
         true,
         "",
         LineEnds::Cr,
         {bom + "\xe6\xad\xa3\xe5\xb8\xb8", "\xe7\x95\xb0\xe5\xb8\xb8\xe3\x81\x82\xe3\x82\x8a",
          ""}},
        {"littleEndianLf", "a\nb\n", false, "", LineEnds::All, {bom + "a", "b", ""}},
        // The LF's second byte ends the file: no line after it.
        {"bigEndianLf", "a\nb\n", true, "", LineEnds::All, {bom + "a", "b"}},
        // Where only CR ends lines, an LF alone is a character of its line.
        {"lfAloneIsText", "a\nb", false, "", LineEnds::Cr, {bom + "a\nb"}},
        {"oddLength", "ab", false, "c", LineEnds::Cr, {bom + "ab[63]"}},
        {"oddLengthBigEndian", "ab", true, "c", LineEnds::Cr, {bom + "ab[63]"}},
        {"loneHighSurrogate",
         "ab",
         false,
         std::string("\x00\xd8", 2) + "c" + std::string(1, '\0'),
         LineEnds::Cr,
         {bom + "ab[00][D8]c"}},
        {"loneLowSurrogateAtTheEnd", "ab", true, "\xdc\x01", LineEnds::Cr, {bom + "ab[DC][01]"}},
        {"surrogatePair",
         "x\xf0\x9f\x98\x80y",
         false,
         "",
         LineEnds::Cr,
         {bom + "x\xf0\x9f\x98\x80y"}}, // U+1F600
        {"byteOrderMarkOnly", "", false, "", LineEnds::Cr, {bom}},
        {"byteOrderMarkOnlyBigEndian", "", true, "", LineEnds::Cr, {bom}},
        // U+010D (c with caron) is 0D 01 in little-endian order: the reader
        // ends a line at its first byte, and its second is no text.
        {"aUnitWithTheByte0D", "a\xc4\x8d", false, "", LineEnds::Cr, {bom + "a", "[01]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = utf16(dir, c.utf8, c.bigEndian) + c.appended;
        dir.createFile("utf16.txt", bytes);
        const std::string encoding = c.bigEndian ? "UTF-16BE" : "UTF-16LE";
        EXPECT_EQ(detectEncoding(bytes), encoding);
        EXPECT_EQ(decodedLines(dir.path("utf16.txt"), encoding, c.ends), c.lines);
    }
}

// A Shift_JIS pair shows its lines in Japanese, names the encoding, counts the
// column in its characters; chosen as UTF-8, the same lines show their bytes.
TEST(Encoding, TheDifferenceWindowShowsAShiftJisPairInJapanese) {
    TestDir dir;
    dir.createFile("sj.dat", kShiftJis + kShiftJisLast);
    dir.createFile("temp/sj.dat", kShiftJis + kShiftJisNow);
    ComparedPair pair;
    pair.workDir = dir.dir();
    pair.targetDir = dir.dir("temp");
    pair.name = "sj.dat";
    pair.finding.pair = {PairVerdict::Different, 4};
    const QPointer<frmDifference> shown = openDifference(pair, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isDone(); }, 10000));
    auto* encoding = findControl<QComboBox>(shown, "cboEncoding");
    EXPECT_EQ(encoding->currentText().toStdString(), "As found: Shift_JIS");
    EXPECT_EQ(findControl<QLabel>(shown, "lblFinding")->text().toStdString(),
              "Line 4 differs at column 17, byte 21");
    const QAbstractItemModel* rows = findControl<QListView>(shown, "lstLines")->model();
    QStringList all;
    for (int r = 0; r < rows->rowCount(); ++r) {
        all << rows->index(r, 0).data().toString();
    }
    EXPECT_TRUE(all.contains(QString::fromUtf8("4   \u2502 - 2027-01-04,\u7b2c\u4e00\u53f7\u6a5f,"
                                               "\u7570\u5e38\u3042\u308a\\r\\n")))
        << all.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(all.contains(QString::fromUtf8("  4 \u2502 + 2027-01-04,\u7b2c\u4e00\u53f7\u6a5f,"
                                               "\u6b63\u5e38\\r\\n")))
        << all.join(QLatin1Char('\n')).toStdString();
    // The differing characters are marked whole: 異常あり against 正常.
    const QString marked =
        rows->index(static_cast<int>(all.indexOf(QRegularExpression(QStringLiteral("4 .*")))), 0)
            .data(DifferenceModel::MarkedRole)
            .toString();
    EXPECT_EQ(marked.toStdString(), "\u7570\u5e38\u3042\u308a")
        << all.join(QLatin1Char('\n')).toStdString();
    // And a screen reader hears the change in the same characters.
    EXPECT_EQ(
        rows->index(static_cast<int>(all.indexOf(QRegularExpression(QStringLiteral("4 .*")))), 0)
            .data(Qt::AccessibleDescriptionRole)
            .toString()
            .toStdString(),
        "line 4 changed: \u7570\u5e38\u3042\u308a becomes \u6b63\u5e38");

    encoding->setCurrentIndex(encoding->findText(QStringLiteral("UTF-8")));
    emit encoding->activated(encoding->currentIndex());
    QStringList bytes;
    for (int r = 0; r < rows->rowCount(); ++r) {
        bytes << rows->index(r, 0).data().toString();
    }
    EXPECT_TRUE(bytes.join(QLatin1Char('\n')).contains(QStringLiteral("\\x88")))
        << bytes.join(QLatin1Char('\n')).toStdString();
    // The column as UTF-8 counts it: each of those bytes one.
    EXPECT_EQ(findControl<QLabel>(shown, "lblFinding")->text().toStdString(),
              "Line 4 differs at column 19, byte 21");
    shown->close();
}

// A UTF-16LE pair with CR LF line ends, as iconv writes it, shows its lines
// as text, names the encoding and offers both byte orders; the column counts
// its characters, not the bytes of the line end left in the line.
TEST(Encoding, TheDifferenceWindowShowsAUtf16PairAsText) {
    TestDir dir;
    const std::string head = "\xe6\x97\xa5\xe4\xbb\x98,\xe7\xb5\x90\xe6\x9e\x9c\r\n" // 日付,結果
                             "2027-01-03,\xe6\xad\xa3\xe5\xb8\xb8\r\n";              // 正常
    dir.createFile("u16.dat", utf16(dir, head + "2027-01-04,\xe7\x95\xb0\xe5\xb8\xb8\r\n", false));
    dir.createFile("temp/u16.dat",
                   utf16(dir, head + "2027-01-04,\xe6\xad\xa3\xe5\xb8\xb8\r\n", false));
    ComparedPair pair;
    pair.workDir = dir.dir();
    pair.targetDir = dir.dir("temp");
    pair.name = "u16.dat";
    pair.finding.pair = {PairVerdict::Different, 3};
    const QPointer<frmDifference> shown = openDifference(pair, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isDone(); }, 10000));
    auto* encoding = findControl<QComboBox>(shown, "cboEncoding");
    EXPECT_EQ(encoding->currentText().toStdString(), "As found: UTF-16LE");
    EXPECT_GE(encoding->findText(QStringLiteral("UTF-16LE")), 1);
    EXPECT_GE(encoding->findText(QStringLiteral("UTF-16BE")), 1);
    // Line 3 of the bytes: the second byte of line 2's CR, the LF, then the
    // text; 異 is its 12th character and starts at its 26th byte.
    EXPECT_EQ(findControl<QLabel>(shown, "lblFinding")->text().toStdString(),
              "Line 3 differs at column 12, byte 26");
    const QAbstractItemModel* rows = findControl<QListView>(shown, "lstLines")->model();
    QStringList all;
    for (int r = 0; r < rows->rowCount(); ++r) {
        all << rows->index(r, 0).data().toString();
    }
    const QString joined = all.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QString::fromUtf8("3   \u2502 - 2027-01-04,\u7570\u5e38\\r")))
        << joined.toStdString();
    EXPECT_TRUE(all.contains(QString::fromUtf8("  3 \u2502 + 2027-01-04,\u6b63\u5e38\\r")))
        << joined.toStdString();
    EXPECT_TRUE(joined.contains(QString::fromUtf8("2027-01-03,\u6b63\u5e38\\r")))
        << joined.toStdString();
    EXPECT_FALSE(joined.contains(QStringLiteral("\\x00"))) << joined.toStdString();
    const QString marked =
        rows->index(static_cast<int>(all.indexOf(QRegularExpression(QStringLiteral("3 .*")))), 0)
            .data(DifferenceModel::MarkedRole)
            .toString();
    EXPECT_EQ(marked.toStdString(), "\u7570") << joined.toStdString();
    EXPECT_EQ(
        rows->index(static_cast<int>(all.indexOf(QRegularExpression(QStringLiteral("3 .*")))), 0)
            .data(Qt::AccessibleDescriptionRole)
            .toString()
            .toStdString(),
        "line 3 changed: \u7570 becomes \u6b63");

    // As UTF-8 the same lines show their bytes.
    encoding->setCurrentIndex(encoding->findText(QStringLiteral("UTF-8")));
    emit encoding->activated(encoding->currentIndex());
    QStringList bytes;
    for (int r = 0; r < rows->rowCount(); ++r) {
        bytes << rows->index(r, 0).data().toString();
    }
    EXPECT_TRUE(bytes.join(QLatin1Char('\n')).contains(QStringLiteral("\\x00")))
        << bytes.join(QLatin1Char('\n')).toStdString();
    shown->close();
}

} // namespace
} // namespace twinlook
