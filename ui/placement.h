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
// The width window needs for its title bar to show its title in full: the
// title in the system's title font, bold, as title bars commonly draw it,
// and room for the window's icon, its buttons and the frame's padding.
int titleBarWidth(const QWidget& window);

} // namespace twinlook
