// The resize layout of the main window: the three result panes follow the
// window's height, and they and the selected-files pane follow its width, the
// result panes on thirds of it. Pure arithmetic in twips; the window rounds.
#pragma once

#include <optional>

namespace twinlook {

// What the window adds around its client area in the design, so that the
// panes end where the design puts them whatever the window manager draws.
inline constexpr float kDesignFrameWidth = 120.0f;
inline constexpr float kDesignFrameHeight = 405.0f;

// Below this outer size the layout leaves everything where it is.
inline constexpr float kMinOuterWidth = 8865.0f;
inline constexpr float kMinOuterHeight = 5000.0f;

// Left, top, width and height in twips, relative to the holder of the control.
struct TwipsRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

struct MainWindowLayout {
    TwipsRect Frame4;
    TwipsRect txtFiles1;
    TwipsRect Frame3;
    TwipsRect txtText1;
    TwipsRect Frame5;
    TwipsRect txtText2;
    TwipsRect Frame6;
    TwipsRect txtText3;
    float line2Right = 0; // x of Line2's second point; its left end stays at 120

    friend bool operator==(const MainWindowLayout&, const MainWindowLayout&) = default;
};

// The panes for an outer window size in twips, unrounded; nothing below the
// minimum size.
std::optional<MainWindowLayout> layoutMainWindow(float outerWidth, float outerHeight);

} // namespace twinlook
