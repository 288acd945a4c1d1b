// The window's icon: every rendered size present as itself (not scaled from
// another), the same pixels as the PNG files that the install copies.
#include "ui/window_icon.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace twinlook {
namespace {

// The PNGs rendered for the install, and the sizes they hold, smallest first.
QList<int> renderedSizes() {
    QList<int> sizes;
    for (const QString& name : QDir(QStringLiteral(TWINLOOK_ICON_DIR)).entryList({"*.png"})) {
        sizes << QImage(QStringLiteral(TWINLOOK_ICON_DIR "/") + name).width();
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Smallest first, too: X11 takes the sizes in the icon's order until its
// property is full, and a frame shows the small ones.
TEST(WindowIcon, HoldsEveryRenderedSizeFrom16To256SmallestFirst) {
    QList<int> held;
    for (const QSize& s : twinlookIcon().availableSizes()) {
        EXPECT_EQ(s.width(), s.height());
        held << s.width();
    }
    EXPECT_EQ(held, renderedSizes());
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(held.front(), 16);
    EXPECT_EQ(held.back(), 256);
}

class WindowIconSize : public ::testing::TestWithParam<int> {};

TEST_P(WindowIconSize, IsTheInstalledFile) {
    const int size = GetParam();
    const QImage shown =
        twinlookIcon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage installed = QImage(QStringLiteral(TWINLOOK_ICON_DIR "/twinlook-%1.png").arg(size))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(installed.isNull());
    EXPECT_EQ(shown, installed);
    // Drawn, not blank: clear in the corner, an opaque white page inside.
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    const QRgb page = shown.pixel(size * 45 / 64, size * 21 / 64);
    EXPECT_EQ(qAlpha(page), 255);
    EXPECT_GE(std::min({qRed(page), qGreen(page), qBlue(page)}), 240) << std::hex << page;
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowIconSize,
                         ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

} // namespace
} // namespace twinlook
