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
    FrameCentring(QWidget* window, std::function<QRect()> area)
        : QObject(window), window_(window), area_(std::move(area)) {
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
        return false;
    }

private:
    void centre(const QSize& outer) {
        window_->move(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, area_()).topLeft());
    }

    void place() {
        const QRect frame = window_->frameGeometry();
        centre(frame.size());
        if (frame.size() != window_->size()) {
            finish();
        }
    }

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
    bool shown_ = false;
    bool done_ = false;
};

} // namespace

void centreWhenShown(QWidget* window, std::function<QRect()> area) {
    new FrameCentring(window, std::move(area));
}

int titleBarWidth(const QWidget& window) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    // The icon and three buttons take about a bar's height each; window
    // managers pad the title on both sides.
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 5 * bar;
}

} // namespace twinlook
