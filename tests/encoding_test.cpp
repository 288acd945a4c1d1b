// The encodings lines are shown in: found from the files' bytes, decoded
// character by character, a byte that does not decode left as it is; and the
// Difference window showing a Shift_JIS pair in Japanese.
#include "core/difference/encoding.h"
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

#ifdef _WIN32
constexpr bool kDetector = false;
#else
constexpr bool kDetector = true;
#endif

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
        // Built without the detector (Windows), every file is UTF-8 until chosen.
        EXPECT_EQ(detectEncoding(c.bytes), kDetector ? c.encoding : std::string("UTF-8"));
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
    if (kDetector) {
        EXPECT_EQ(encoding->currentText().toStdString(), "As found: Shift_JIS");
    } else { // chosen
        EXPECT_EQ(encoding->currentText().toStdString(), "As found: UTF-8");
        encoding->setCurrentIndex(encoding->findText(QStringLiteral("Shift_JIS")));
        emit encoding->activated(encoding->currentIndex());
    }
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

} // namespace
} // namespace twinlook
