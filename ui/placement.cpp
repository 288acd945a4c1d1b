/*
 * Places a top-level window so that its frame, not only its client area, is centred and, where
 * bounds are given, kept inside them. centreWhenShown hands the window to an event filter, which
 * centres it at once by its client size and again on each show, move or resize after the first
 * show. The filter retires once the frame's size differs from the window's, or at the first paint.
 * keptWithin does the moving into bounds, while titleBarWidth is a separate measure.
 */
#include "ui/placement.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

namespace twinlook {

namespace {

// Watches its window from the first show until the frame is known, then
// centres the frame and goes.
class FrameCentring : public QObject {
public:
    // The window is the parent and owns this object, so nobody else keeps a pointer to it. Both
    // functions are called again at each placement and must stay callable until then; an empty
    // bounds means no limit.
    FrameCentring(QWidget* window, std::function<QRect()> area, std::function<QRect()> bounds)
        : QObject(window), window_(window), area_(std::move(area)), bounds_(std::move(bounds)) {
        window->installEventFilter(this);
        centre(window->size());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            switch (event->type()) {
            case QEvent::Show:
                shown_ = true;
                [[fallthrough]];
            case QEvent::Move:
            case QEvent::Resize:
                if (shown_) {
                    place();
                }
                break;
            // By the first paint the window manager has framed the window,
            // if it frames windows at all.
            case QEvent::Paint:
                if (shown_) {
                    place();
                    finish();
                }
                break;
            default:
                break;
            }
        }
        // The events are only watched: false lets the window handle them as usual.
        return false;
    }

private:
    // QWidget::move places the frame's corner, so outer should be the frame's size once it is
    // known. An outer size of 400x300 on an area of 1000x800 at (0,0) lands at (300,250).
    void centre(const QSize& outer) {
        QRect at = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, area_());
        if (bounds_) {
            at = keptWithin(at, bounds_());
        }
        window_->move(at.topLeft());
    }

    void place() {
        QRect frame = window_->frameGeometry();
        if (bounds_) {
            const QRect bounds = bounds_();
            // For a 1000x700 window in a 1010x738 frame, extra is 10x38; bounds of 1000x700 then
            // leave the window at most 990x662.
            const QSize extra = frame.size() - window_->size(); // the window manager's frame
            const QSize most = bounds.size() - extra;
            if (frame.width() > bounds.width() || frame.height() > bounds.height()) {
                window_->resize(window_->size().boundedTo(most));
                frame = window_->frameGeometry();
            }
        }
        centre(frame.size());
        if (frame.size() != window_->size()) {
            finish();
        }
    }

    // The resize and move in place can come back through the filter and finish first, hence done_.
    // Deletion is deferred because this object's own event filter may still be running.
    void finish() {
        if (done_) {
            return;
        }
        done_ = true;
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    std::function<QRect()> area_;
    std::function<QRect()> bounds_;
    bool shown_ = false;
    bool done_ = false;
};

} // namespace

void centreWhenShown(QWidget* window, std::function<QRect()> area) {
    new FrameCentring(window, std::move(area), {});
}

void centreWhenShown(QWidget* window, std::function<QRect()> area, std::function<QRect()> bounds) {
    new FrameCentring(window, std::move(area), std::move(bounds));
}

// Left and top are corrected last, so they win when rect is too large. With bounds from 0 to 99, a
// rect at 50 of width 120 first moves to -20, then to 0.
QRect keptWithin(const QRect& rect, const QRect& bounds) {
    QRect at = rect;
    if (at.right() > bounds.right()) {
        at.moveRight(bounds.right());
    }
    if (at.bottom() > bounds.bottom()) {
        at.moveBottom(bounds.bottom());
    }
    if (at.left() < bounds.left()) {
        at.moveLeft(bounds.left());
    }
    if (at.top() < bounds.top()) {
        at.moveTop(bounds.top());
    }
    return at;
}

int titleBarWidth(const QWidget& window) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    // The icon and three buttons take about a bar's height each; window
    // managers pad the title on both sides.
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    // Four bar heights go to the icon and buttons and the fifth to padding: with a bar of 24
    // pixels, 120 are added to the title's width.
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 5 * bar;
}

} // namespace twinlook
