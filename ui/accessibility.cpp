/*
 * Marks widgets with dynamic properties and gives Qt's accessibility layer its own interface
 * objects for the marked ones. The expose and keep functions install the factory and set a mark;
 * when Qt later asks for a widget's interface, interfaceFor reads the marks and builds the
 * matching class, or leaves the widget to Qt. Those properties are the state shared between the
 * two halves. A mark that picks the class has to be set before Qt's first request, while names,
 * texts and decoration marks are read afresh at each query.
 */
#include "ui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace twinlook {

namespace {

// Marks read by the interface factory and the window interface; set on the
// widget before Qt first asks for its interface.
constexpr const char* kWindowRole = "twinlookWindowRole";
// Read in two places: interfaceFor picks the interface by it, and setLabelText sends change events
// just for labels that carry it.
constexpr const char* kReadout = "twinlookReadout";
constexpr const char* kDecoration = "twinlookDecoration";
constexpr const char* kListName = "twinlookListName";

// An interface may have no object behind it, hence the null test. A widget without the mark yields
// an invalid variant, which reads as false.
bool isDecoration(const QObject* object) {
    return object != nullptr && object->property(kDecoration).toBool();
}

// A top-level window with the role it is given; decorations are not among
// its children.
class WindowInterface : public QAccessibleWidget {
public:
    WindowInterface(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) {}

    // The count, the lookup and the reverse lookup all go through children(), so their indexes
    // agree once decorations are skipped.
    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> shown = children();
        return index >= 0 && index < shown.size() ? shown[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    // Built anew at each call, so children added, removed or marked later are taken into account.
    // With base children A, a decoration and B, the result is A at 0 and B at 1. The base class
    // calls must stay qualified: the overrides call this method, and an unqualified call would
    // recurse without end.
    QList<QAccessibleInterface*> children() const {
        QList<QAccessibleInterface*> shown;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child != nullptr && !isDecoration(child->object())) {
                shown << child;
            }
        }
        return shown;
    }
};

// A label read as its name (what it holds) with its shown text as the value,
// so that an empty or changing text never stands in for the name.
class ReadoutInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadoutInterface(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // The cast to the text base matters: with two base classes its address can differ from that of
    // this object, and a void pointer cannot be adjusted afterwards.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return widget()->accessibleName();
        }
        // Qt falls back on the tooltip, which may be markup: read as words.
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty() &&
            Qt::mightBeRichText(widget()->toolTip())) {
            return QTextDocumentFragment::fromHtml(widget()->toolTip()).toPlainText();
        }
        return QAccessibleWidget::text(t);
    }

    // The end offset is exclusive: 2 and 5 on "abcdef" give "cde".
    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(shown().size()); }
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint&) const override { return -1; }
    // No caret or selection is reported, and requests to change either are ignored.
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}
    // The whole text is reported as one run without attributes.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    // The cast holds because the constructor takes nothing but a QLabel.
    const QLabel* label() const { return static_cast<const QLabel*>(widget()); }
    QString shown() const { return label()->text(); }
};

// The character's box on the screen, for a label of plain text lines
// aligned as the label aligns them.
QRect ReadoutInterface::characterRect(int offset) const {
    const QString text = shown();
    // An offset equal to the length is refused too, as there is no character there to measure.
    if (offset < 0 || offset >= text.size()) {
        return {};
    }
    const QFontMetrics metrics(label()->font());
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), offset);
    // A length of -1 takes the rest of the text, for a last line with no newline after it.
    const QString line = text.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart);
    const QRect area = label()->contentsRect();
    int left = area.left();
    const Qt::Alignment alignment = label()->alignment();
    if (alignment & Qt::AlignHCenter) {
        left += (area.width() - metrics.horizontalAdvance(line)) / 2;
    } else if (alignment & Qt::AlignRight) {
        left += area.width() - metrics.horizontalAdvance(line);
    }
    left += metrics.horizontalAdvance(line.left(offset - lineStart));
    // The newlines before the line's start give its row: in "ab\ncd", offset 4 has its line start
    // at 3, so the box lies one line spacing down.
    const int top = area.top() + static_cast<int>(text.left(lineStart).count(QLatin1Char('\n'))) *
                                     metrics.lineSpacing();
    const QRect box(left, top, metrics.horizontalAdvance(text.at(offset)), metrics.height());
    // The box was worked out in the label's own coordinates, but accessibility clients expect
    // screen coordinates.
    return QRect(label()->mapToGlobal(box.topLeft()), box.size());
}

// A combo box named by its accessible name, its current choice as its
// value, its popup list as its one child.
class ListInterface : public QAccessibleWidget {
public:
    explicit ListInterface(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            // Without an accessible name the current choice stands in, so the list is not left
            // nameless.
            return widget()->accessibleName().isEmpty() ? list()->currentText()
                                                        : widget()->accessibleName();
        case QAccessible::Value:
            return list()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Compares the object behind the interface, matching what child() returns for index 0.
        return child != nullptr && child->object() == list()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = list()->view()->isVisible();
        s.hasPopup = true;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // Both actions open the popup; other names go to the base class.
        if (action == showMenuAction() || action == pressAction()) {
            list()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

// Returning null passes the request on to the next factory. Qt's interface cache takes ownership
// of a returned object.
QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    // Tests that the mark is present, not its value, so any role given counts.
    if (const QVariant role = widget->property(kWindowRole); role.isValid()) {
        return new WindowInterface(widget, static_cast<QAccessible::Role>(role.toInt()));
    }
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->property(kReadout).toBool()) {
        return new ReadoutInterface(label);
    }
    if (auto* list = qobject_cast<QComboBox*>(widget); list && list->property(kListName).toBool()) {
        return new ListInterface(list);
    }
    return nullptr;
}

// Once, before the first window is made; later factories are asked first, so
// this one comes before Qt's own for the widgets it knows.
void installFactory() {
    // A local static is initialised once, so each function that sets a mark can call this freely.
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    (void)installed;
}

} // namespace

// The role is stored as an int and cast back in interfaceFor. It is fixed when the interface is
// built, so a later call does not change an existing one.
void exposeWindow(QWidget* window, QAccessible::Role role) {
    installFactory();
    window->setProperty(kWindowRole, static_cast<int>(role));
}

// Leaving out the description clears any earlier one.
void describe(QWidget* control, const QString& name, const QString& description) {
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

void exposeReadout(QLabel* label, const QString& name) {
    installFactory();
    label->setProperty(kReadout, true);
    label->setAccessibleName(name);
}

// Sets no name itself: until the list has an accessible name, its current choice is read.
void keepListName(QComboBox* list) {
    installFactory();
    list->setProperty(kListName, true);
}

void setLabelText(QLabel* label, const QString& text) {
    // Taken before the change, since the event carries both texts. Going from "3" to "4" is
    // reported as "3" replaced by "4" at position 0; an unchanged text sends nothing.
    const QString before = label->text();
    label->setText(text);
    if (label->property(kReadout).toBool() && before != text) {
        QAccessibleTextUpdateEvent event(label, 0, before, text);
        QAccessible::updateAccessibility(&event);
    }
}

// Needs no factory of its own: the mark takes effect through the parent's WindowInterface, which
// checks it at each query.
void hideDecoration(QWidget* decoration) {
    decoration->setProperty(kDecoration, true);
}

} // namespace twinlook
