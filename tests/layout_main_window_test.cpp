#include "ui/layout_main_window.h"

#include <gtest/gtest.h>

#include <optional>

namespace twinlook {
namespace {

// The sizes that change; tops and the lefts inside the groups never do.
struct Panes {
    float frame4Width, txtFiles1Width, line2Right;
    float frame3Width, txtText1Width;
    float frame5Left, frame5Width, txtText2Width;
    float frame6Left, frame6Width, txtText3Width;
    float textHeight, paneHeight;
};

struct LayoutCase {
    const char* name;
    float width;
    float height;
    std::optional<Panes> panes; // nothing: the layout leaves everything as it is
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

void expectRect(const TwipsRect& actual, float left, float top, float width, float height,
                const char* what) {
    SCOPED_TRACE(what);
    // Fractions of a twip are kept, so compare well below one.
    EXPECT_NEAR(actual.left, left, 1e-3);
    EXPECT_NEAR(actual.top, top, 1e-3);
    EXPECT_NEAR(actual.width, width, 1e-3);
    EXPECT_NEAR(actual.height, height, 1e-3);
}

class LayoutMainWindowTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutMainWindowTest, PanesFollowTheOuterSize) {
    const LayoutCase& c = GetParam();
    const std::optional<MainWindowLayout> layout = layoutMainWindow(c.width, c.height);
    ASSERT_EQ(layout.has_value(), c.panes.has_value());
    if (!c.panes) {
        return;
    }
    const Panes& p = *c.panes;
    expectRect(layout->Frame4, 6240, 840, p.frame4Width, 2295, "Frame4");
    expectRect(layout->txtFiles1, 120, 240, p.txtFiles1Width, 1935, "txtFiles1");
    EXPECT_NEAR(layout->line2Right, p.line2Right, 1e-3);
    expectRect(layout->Frame3, 120, 3360, p.frame3Width, p.paneHeight, "Frame3");
    expectRect(layout->txtText1, 120, 600, p.txtText1Width, p.textHeight, "txtText1");
    expectRect(layout->Frame5, p.frame5Left, 3360, p.frame5Width, p.paneHeight, "Frame5");
    expectRect(layout->txtText2, 120, 600, p.txtText2Width, p.textHeight, "txtText2");
    expectRect(layout->Frame6, p.frame6Left, 3360, p.frame6Width, p.paneHeight, "Frame6");
    expectRect(layout->txtText3, 120, 600, p.txtText3Width, p.textHeight, "txtText3");
}

// Columns: Frame4 w, txtFiles1 w, Line2 right; Frame3 w, txtText1 w; Frame5 left, w,
// txtText2 w; Frame6 left, w, txtText3 w; text box height, pane height.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LayoutMainWindowTest,
    ::testing::Values(
        // The design size gives the design geometry, but for Frame5's left (3120 there).
        LayoutCase{
            "DesignSize", 8865, 6150,
            Panes{2415, 2175, 8640, 2895, 2655, 3115, 2895, 2655, 6120, 2535, 2295, 1575, 2295}},
        LayoutCase{
            "Larger", 9000, 7000,
            Panes{2550, 2310, 8775, 2940, 2700, 3160, 2940, 2700, 6210, 2580, 2340, 2425, 3145}},
        // A third of 8866 is 2955.333...; the fraction reaches every pane.
        LayoutCase{"FractionalThird", 8866, 6150,
                   Panes{2416, 2176, 8641, 2895.3333f, 2655.3333f, 3115.3333f, 2895.3333f,
                         2655.3333f, 6120.6667f, 2535.3333f, 2295.3333f, 1575, 2295}},
        LayoutCase{
            "SmallestThatLaysOut", 8865, 5000,
            Panes{2415, 2175, 8640, 2895, 2655, 3115, 2895, 2655, 6120, 2535, 2295, 425, 1145}},
        LayoutCase{"NarrowerThanMinimum", 8864, 9000, std::nullopt},
        LayoutCase{"LowerThanMinimum", 9000, 4999, std::nullopt},
        LayoutCase{"BothBelowMinimum", 4000, 3000, std::nullopt}),
    [](const ::testing::TestParamInfo<LayoutCase>& row) { return row.param.name; });

} // namespace
} // namespace twinlook
