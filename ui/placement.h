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

} // namespace twinlook
