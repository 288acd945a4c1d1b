// Window geometry is designed in twips, 1440 to the inch; on screen it becomes
// device-independent pixels at the screen's logical DPI, so the windows keep
// their proportions on HiDPI screens.
#pragma once

#include <QRect>

namespace twinlook {

inline constexpr double kTwipsPerInch = 1440.0;

// The nearest whole pixel.
int twipsToPixels(double twips, double logicalDpi);
double pixelsToTwips(int pixels, double logicalDpi);

// A rectangle given in twips, with its edges (not its size) rounded, so that
// controls that meet or line up in twips still do in pixels.
QRect twipsRect(double left, double top, double width, double height, double logicalDpi);

} // namespace twinlook
