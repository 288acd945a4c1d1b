// EntryPane: a text box of the main window that holds entries, one a line
// (the selection, a report). It asks for its menu at the entry under the
// mouse or the text cursor, says which entry a double-click or Enter opens,
// shows the reason kept for a line as its tooltip, and copies without the
// marks that only the drawing needs.
#pragma once

#include <QHash>
#include <QPlainTextEdit>
#include <QString>

#include <functional>

class QContextMenuEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QPoint;

namespace twinlook {

// Return or the keypad's Enter.
bool isEnter(const QKeyEvent& key);

class EntryPane : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit EntryPane(QWidget* parent = nullptr);

    // From now on a double-click on a line says entryActivated for it, and so
    // does Enter on a line for which opens is true. Enter on a line that opens
    // nothing, for which why gives a reason, shows that reason at the line
    // instead of leaving Enter to the window.
    void openEntries(std::function<bool(int line)> opens,
                     std::function<QString(int line)> why = {});

    // The reasons to show as tooltips, by the line they belong to.
    void setTips(QHash<QString, QString> tips) { tips_ = std::move(tips); }
    // The tip for the line at pos of the viewport; empty when none.
    QString tipAt(const QPoint& pos) const;

signals:
    // The user asked for the entry on line (from 0).
    void entryActivated(int line);
    // The context menu, by the mouse, the menu key or Shift+F10: for the
    // entry on line, to be shown at globalPos.
    void menuRequested(int line, const QPoint& globalPos);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The menu at the text cursor, as the keyboard asks for it.
    void requestMenuAtCursor();

    std::function<bool(int)> opens_; // null: no entry opens
    std::function<QString(int)> why_;
    QHash<QString, QString> tips_;
};

} // namespace twinlook
