// frmOptions: the "Compare options" dialog. What counts as the same (line
// ends, white space, blank lines, case, lines passed over by pattern, numbers
// within a tolerance) and which files are taken (the whole tree, names to
// include and leave out), in plain words beside each choice. OK hands the
// choices to the main window, which keeps them for the life of the process.
//
// Its controls:
//   optLineEndsCr, optLineEndsAll        where lines end
//   optSpaceExact, optSpaceTrailing,
//   optSpaceAmount, optSpaceAll          white space
//   chkBlankLines, chkCase               blank lines, case
//   txtPatterns                          lines passed over, one pattern a line
//   txtAbsolute, txtRelative             the numeric tolerances (empty: none)
//   chkRecursive                         the whole tree
//   txtInclude, txtExclude               globs, one a line
//   cmdDefaults, cmdOK, cmdCancel
#pragma once

#include "ui/rule_choices.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace twinlook {

class Dialogs;

class frmOptions : public QDialog {
    Q_OBJECT

public:
    // Refusals of what cannot be taken are told through dialogs.
    explicit frmOptions(Dialogs& dialogs, QWidget* parent = nullptr);

    // The controls show choices.
    void setChoices(const RuleChoices& choices);
    // What the controls say, or nothing when a value cannot be taken: then
    // why says which and why.
    std::optional<RuleChoices> choices(QString* why = nullptr) const;

signals:
    // OK with choices that can be taken.
    void chosen(const twinlook::RuleChoices& choices);

private slots:
    void cmdOK_Click();
    void cmdDefaults_Click();

private:
    QWidget* createLines();
    QWidget* createNumbers();
    QWidget* createTree();

    Dialogs& dialogs_;
    QRadioButton* optLineEndsCr = nullptr;
    QRadioButton* optLineEndsAll = nullptr;
    QRadioButton* optSpaceExact = nullptr;
    QRadioButton* optSpaceTrailing = nullptr;
    QRadioButton* optSpaceAmount = nullptr;
    QRadioButton* optSpaceAll = nullptr;
    QCheckBox* chkBlankLines = nullptr;
    QCheckBox* chkCase = nullptr;
    QPlainTextEdit* txtPatterns = nullptr;
    QLineEdit* txtAbsolute = nullptr;
    QLineEdit* txtRelative = nullptr;
    QCheckBox* chkRecursive = nullptr;
    QPlainTextEdit* txtInclude = nullptr;
    QPlainTextEdit* txtExclude = nullptr;
    QPushButton* cmdDefaults = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace twinlook
