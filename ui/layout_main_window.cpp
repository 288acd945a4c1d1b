#include "ui/layout_main_window.h"

namespace twinlook {

std::optional<MainWindowLayout> layoutMainWindow(float outerWidth, float outerHeight) {
    if (outerHeight < kMinOuterHeight || outerWidth < kMinOuterWidth) {
        return std::nullopt;
    }
    const float H = outerHeight;
    const float textHeight = H - 4575.0f;
    const float paneHeight = H - 3855.0f;
    // Single precision on purpose: the products below come from this third,
    // not from the width, so a width of 8866 keeps its fraction.
    const float T = outerWidth / 3.0f;

    MainWindowLayout l;
    l.Frame4 = {6240.0f, 840.0f, 3.0f * T - 6450.0f, 2295.0f};
    l.txtFiles1 = {120.0f, 240.0f, 3.0f * T - 6690.0f, 1935.0f};
    l.line2Right = 3.0f * T - 225.0f;
    l.Frame3 = {120.0f, 3360.0f, T - 60.0f, paneHeight};
    l.txtText1 = {120.0f, 600.0f, T - 60.0f - 240.0f, textHeight};
    l.Frame5 = {160.0f + T, 3360.0f, T - 60.0f, paneHeight};
    l.txtText2 = {120.0f, 600.0f, T - 60.0f - 240.0f, textHeight};
    l.Frame6 = {210.0f + 2.0f * T, 3360.0f, T - 420.0f, paneHeight};
    l.txtText3 = {120.0f, 600.0f, T - 420.0f - 240.0f, textHeight};
    return l;
}

} // namespace twinlook
