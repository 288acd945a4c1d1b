// Where a top-level window first appears.
#pragma once

#include <QRect>

#include <functional>

class QWidget;

namespace twinlook {

// Centres window by its frame (the window manager's border and caption
// included) on the rectangle area gives, when the window is first shown.
// The frame is known only once the window manager has put it around the
// window, so the window is centred by its client area until then.
void centreWhenShown(QWidget* window, std::function<QRect()> area);

// The same, and kept wholly within the rectangle bounds gives (a screen's
// available geometry): moved inside it, and made smaller where its frame is
// larger than it.
void centreWhenShown(QWidget* window, std::function<QRect()> area, std::function<QRect()> bounds);

// rect moved to lie within bounds, as far as it fits; its top left inside
// bounds where it is the larger.
QRect keptWithin(const QRect& rect, const QRect& bounds);

} // namespace twinlook
