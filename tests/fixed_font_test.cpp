// The font the Difference window draws its lines in must draw a backslash as
// a backslash: the lines show line ends and bytes as escapes (\r\n, \x00),
// and a Japanese font that stands in for a missing fixed font draws U+005C
// as a yen sign, which turns every escape into nonsense.
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "ui/frm_difference.h"

#include <QAbstractItemModel>
#include <QFontInfo>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace twinlook {
namespace {

using testing::findControl;
using testing::TestDir;

// The character drawn alone in font at a large size, black on white.
QImage drawn(QFont font, QChar character) {
    font.setPixelSize(96);
    QImage image(160, 160, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(character));
    return image;
}

// How far the ink of the bottom quarter of the glyph lies to the right of the
// ink of its top quarter, as a share of the glyph's width: about +1 for a
// backslash, -1 for a slash, 0 for an upright sign such as the yen; none when
// nothing is drawn.
std::optional<double> lean(const QImage& image) {
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (bottom < 0 || right == left) {
        return std::nullopt;
    }
    const int quarter = std::max(1, (bottom - top + 1) / 4);
    const auto meanX = [&](int from, int to) {
        double sum = 0;
        int count = 0;
        for (int y = from; y < to; ++y) {
            for (int x = left; x <= right; ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    sum += x;
                    ++count;
                }
            }
        }
        return sum / count;
    };
    return (meanX(bottom + 1 - quarter, bottom + 1) - meanX(top, top + quarter)) / (right - left);
}

class FixedFontTest : public ::testing::Test {
protected:
    // Opens the Difference window of a pair whose line ends are CR LF and
    // returns the font its rows, escapes and all, are drawn in.
    QFont fontOfTheEscapes() {
        dir_.createFile("a.dat", "one\r\n");
        dir_.createFile("temp/a.dat", "two\r\n");
        ComparedPair pair{dir_.dir(), dir_.dir("temp"), "a.dat", {}};
        pair.finding.pair = {PairVerdict::Different, 1};
        window_ = new frmDifference(pair);
        window_->show();
        for (int i = 0; i < 1000 && !window_->isDone(); ++i) {
            QTest::qWait(5);
        }
        EXPECT_TRUE(window_->isDone());
        const QListView* lines = findControl<QListView>(window_.data(), "lstLines");
        EXPECT_GT(lines->model()->rowCount(), 0) << "no lines shown";
        // The rows' delegate draws with the view's font.
        return lines->font();
    }

    void TearDown() override { delete window_.data(); }

    TestDir dir_;
    QPointer<frmDifference> window_;
};

TEST_F(FixedFontTest, DrawsTheBackslashOfAnEscapeAsABackslash) {
    const QFont font = fontOfTheEscapes();
    const std::string family = QFontInfo(font).family().toStdString();

    // The measure itself: a slash leans the other way.
    const std::optional<double> slash = lean(drawn(font, QLatin1Char('/')));
    ASSERT_TRUE(slash.has_value()) << family << " draws no slash";
    EXPECT_LT(*slash, -0.5) << family;

    const QImage backslash = drawn(font, QLatin1Char('\\'));
    const std::optional<double> leaning = lean(backslash);
    ASSERT_TRUE(leaning.has_value()) << family << " draws no backslash";
    EXPECT_GT(*leaning, 0.5) << family << " draws U+005C upright, as a yen sign draws";
    EXPECT_NE(backslash, drawn(font, QChar(0x00A5))) << family << " draws U+005C as U+00A5";
}

} // namespace
} // namespace twinlook
