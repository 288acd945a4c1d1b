#include "ui/comparison_run.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHideEvent>
#include <QWidget>
#include <QWindow>

namespace twinlook {

void WatchedProgress::fileStarted(std::size_t index, const std::string& name) {
    RunProgress::fileStarted(index, name);
    if (hook_) {
        hook_(index, *this);
    }
}

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool isInside(const QObject* object, const QObject* window) {
    for (; object != nullptr; object = object->parent()) {
        if (object == window) {
            return true;
        }
    }
    return false;
}

} // namespace

InputBlocker::InputBlocker(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    if (!isUserInput(event->type())) {
        return false;
    }
    // The window system's input reaches a window's QWindow first: dropped
    // there, it does not even move the focus (which a press given to a widget
    // does before any filter sees it).
    if (const auto* window = qobject_cast<const QWindow*>(watched)) {
        return !(allowed_ && allowed_->windowHandle() == window);
    }
    // Otherwise the widget, or for a shortcut the object that owns it, tells
    // which window the event is for.
    if (!watched->isWidgetType() && event->type() != QEvent::Shortcut) {
        return false;
    }
    if (allowed_ && isInside(watched, allowed_)) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no shortcut or access key fires; the key press
        // that follows is dropped in its turn.
        event->accept();
    }
    return true;
}

void ProgressWindow::hideEvent(QHideEvent* event) {
    QProgressDialog::hideEvent(event);
    // The window manager hides it along with a minimised main window; only
    // our own hiding is a cancel.
    if (!event->spontaneous()) {
        emit cancelled();
    }
}

} // namespace twinlook
