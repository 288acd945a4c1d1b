// What the windows show to assistive tools (screen readers, through Qt's
// accessibility interface): window roles, names and descriptions in words,
// labels that read as a name with a value, and decorations left out.
#pragma once

#include <QAccessible>
#include <QString>

class QComboBox;
class QLabel;
class QWidget;

namespace twinlook {

// Exposes a top-level window with role (a window or a dialog) and its caption
// as its name. Call first thing in the window's constructor: Qt keeps the
// interface it makes the first time it is asked for one.
void exposeWindow(QWidget* window, QAccessible::Role role);

// A name that reads as words, whatever the control shows, and what it does.
void describe(QWidget* control, const QString& name, const QString& description = {});

// A label that shows a value (a count, a directory): its name says what it
// holds, and the value is its text. Call right after creating the label.
void exposeReadout(QLabel* label, const QString& name);

// A list of choices (a combo box) whose name stays its own: Qt names one
// by its current value on this platform. Call right after creating it.
void keepListName(QComboBox* list);

// Sets a label's text and tells assistive tools when a readout's value changed.
void setLabelText(QLabel* label, const QString& text);

// Leaves a decoration out of the window's tree; it must be a window's direct
// child.
void hideDecoration(QWidget* decoration);

} // namespace twinlook
