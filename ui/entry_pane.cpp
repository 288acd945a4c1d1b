#include "ui/entry_pane.h"

#include "ui/look.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QToolTip>

#include <utility>

namespace twinlook {

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

EntryPane::EntryPane(QWidget* parent) : QPlainTextEdit(parent) {}

void EntryPane::openEntries(std::function<bool(int line)> opens,
                            std::function<QString(int line)> why) {
    opens_ = std::move(opens);
    why_ = std::move(why);
}

// Isolate marks are for the drawing: what is copied or dragged leaves them out.
QMimeData* EntryPane::createMimeDataFromSelection() const {
    QMimeData* copied = QPlainTextEdit::createMimeDataFromSelection();
    QString text = copied->text();
    if (text.contains(kIsolateStart)) {
        copied->setText(text.remove(kIsolateStart).remove(kIsolateEnd));
    }
    return copied;
}

// The mouse asks for the line under it, the keyboard for the cursor's line.
void EntryPane::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Mouse) {
        requestMenuAtCursor();
        return;
    }
    const QPoint at = viewport()->mapFromGlobal(event->globalPos());
    emit menuRequested(cursorForPosition(at).blockNumber(), viewport()->mapToGlobal(at));
}

void EntryPane::requestMenuAtCursor() {
    const QPoint at = cursorRect().center();
    emit menuRequested(textCursor().blockNumber(), viewport()->mapToGlobal(at));
}

void EntryPane::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        requestMenuAtCursor();
        return;
    }
    if (isEnter(*event)) {
        const int line = textCursor().blockNumber();
        if (opens_ && opens_(line)) {
            emit entryActivated(line);
            return;
        }
        if (const QString why = why_ ? why_(line) : QString(); !why.isEmpty()) {
            QToolTip::showText(viewport()->mapToGlobal(cursorRect().bottomLeft()), why, viewport());
            return;
        }
        // No line break: the window's default button takes it.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// A double-click opens rather than selects a word, also where no entry is.
void EntryPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!opens_) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    emit entryActivated(cursorForPosition(event->position().toPoint()).blockNumber());
}

QString EntryPane::tipAt(const QPoint& pos) const {
    const QTextCursor cursor = cursorForPosition(pos);
    // Below the last line the cursor lands on it all the same.
    const QRect line = cursorRect(cursor);
    if (pos.y() < line.top() || pos.y() > line.bottom()) {
        return {};
    }
    return tips_.value(cursor.block().text());
}

bool EntryPane::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QPlainTextEdit::viewportEvent(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = tipAt(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, viewport());
    }
    return true;
}

} // namespace twinlook
