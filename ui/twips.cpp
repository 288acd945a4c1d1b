/*
 * Scales by DPI over 1440; only the way to pixels rounds.
 */
#include "ui/twips.h"

#include <cmath>

namespace twinlook {

int twipsToPixels(double twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips * logicalDpi / kTwipsPerInch));
}

double pixelsToTwips(int pixels, double logicalDpi) {
    return pixels * kTwipsPerInch / logicalDpi;
}

QRect twipsRect(double left, double top, double width, double height, double logicalDpi) {
    const int x = twipsToPixels(left, logicalDpi);
    const int y = twipsToPixels(top, logicalDpi);
    // At 96 DPI, left 20 and width 20 give edges 1 and 3, so 2 pixels, though 20 twips alone round
    // to 1.
    return QRect(x, y, twipsToPixels(left + width, logicalDpi) - x,
                 twipsToPixels(top + height, logicalDpi) - y);
}

} // namespace twinlook
