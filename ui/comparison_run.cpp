#include "ui/comparison_run.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHideEvent>
#include <QWidget>

namespace twinlook {

void RunProgress::fileStarted(std::size_t index, const std::string& name) {
    {
        const std::lock_guard lock(nameLock_);
        name_ = name;
    }
    if (hook_) {
        hook_(index, *this);
    }
}

std::string RunProgress::currentName() const {
    const std::lock_guard lock(nameLock_);
    return name_;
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
    // Events reach a window's QWindow before its widgets; they are judged
    // (and dropped) when they reach the widget. A shortcut is judged by the
    // window that owns it.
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
