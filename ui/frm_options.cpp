/*
 * Builds a dialog for the rules of a comparison and carries those rules both ways between a
 * RuleChoices and the controls. The constructor stacks three group boxes above a row of buttons,
 * and the method that builds a box also fills in the member pointers used later. setChoices writes
 * a RuleChoices into the controls; choices reads one back and checks the patterns and tolerances
 * on the way. OK emits chosen only when that reading succeeds; otherwise the reason is shown
 * through Dialogs. The dialog keeps no other copy of the rules, so setChoices has to run before it
 * is shown if it is to reflect the rules in force.
 */
#include "ui/frm_options.h"

#include "core/files/path_rules.h"
#include "core/rules/line_rules.h"
#include "ui/accessibility.h"
#include "ui/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace twinlook {

namespace {

// Hands back the same pointer with its own type, so a control can be created, named and stored in
// a member in one expression.
template <class Control> Control* named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A choice and, beside it in smaller words, what it does.
QWidget* withWords(QWidget* choice, const QString& words) {
    // Has no parent yet: the layout the caller adds the row to gives it one. Adding choice to the
    // row's layout makes the row its parent in turn, so two choices built this way are never
    // siblings.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(choice);
    auto* label = new QLabel(words);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    // The palette's own placeholder colour keeps the words fainter than the choice in whatever
    // theme is in use.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    layout->addWidget(label, 1);
    // A control that needs other words for a screen reader must get them after this call, as
    // createNumbers does for the two tolerances.
    choice->setAccessibleDescription(words);
    return row;
}

// A box of a few lines, one entry a line; Tab leaves it.
QPlainTextEdit* entryBox(const char* name, int lines) {
    auto* box = named(new QPlainTextEdit, name);
    // A text edit otherwise takes Tab as typing, which would put a tab character into an entry and
    // hold the keyboard focus in the box.
    box->setTabChangesFocus(true);
    // A long entry scrolls sideways instead of wrapping, so that one row on the screen is one
    // entry.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFontMetrics metrics(box->font());
    // With a line spacing of 16 and a frame of 1, three lines give 48 + 2 + 8 = 58 pixels. The
    // height is fixed, so further entries scroll.
    box->setFixedHeight(metrics.lineSpacing() * lines + 2 * box->frameWidth() + 8);
    return box;
}

// The buddy gets the focus when the letter after & in text is pressed with Alt. It must be the
// input control itself, not the row that withWords puts around it.
QLabel* buddyLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The dialogs object is held by reference and must outlive this dialog. No radio button is checked
// here; until setChoices runs, choices reads that state as LineEnds::Cr and WhiteSpace::Exact.
frmOptions::frmOptions(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    exposeWindow(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(tr("Compare options"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(createLines());
    layout->addWidget(createNumbers());
    layout->addWidget(createTree());

    auto* buttons = new QDialogButtonBox;
    cmdDefaults =
        named(buttons->addButton(tr("&Defaults"), QDialogButtonBox::ResetRole), "cmdDefaults");
    cmdOK = named(buttons->addButton(QDialogButtonBox::Ok), "cmdOK");
    cmdCancel = named(buttons->addButton(QDialogButtonBox::Cancel), "cmdCancel");
    describe(cmdDefaults, tr("Defaults"), tr("Sets every choice back to byte for byte"));
    describe(cmdOK, tr("OK"), tr("Takes these choices for every COMPARE from now on"));
    describe(cmdCancel, tr("Cancel"), tr("Closes the dialog; the choices stay as they were"));
    // OK goes to a slot of its own and not straight to accept(), because the values have to be
    // checked before the dialog may close.
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    // reject() hides the dialog but leaves the controls as edited; if the same dialog is shown
    // again, setChoices must run first to drop those edits.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDefaults, &QPushButton::clicked, this, &frmOptions::cmdDefaults_Click);
    layout->addWidget(buttons);
    // Enter in a tolerance box therefore acts as OK, while in the entry boxes it starts a new
    // line.
    cmdOK->setDefault(true);
}

QWidget* frmOptions::createLines() {
    auto* group = named(new QGroupBox(tr("What counts as the same")), "fraLines");
    auto* layout = new QVBoxLayout(group);

    layout->addWidget(new QLabel(tr("Lines end at:")));
    optLineEndsCr = named(new QRadioButton(tr("CR and CR LF")), "optLineEndsCr");
    optLineEndsAll = named(new QRadioButton(tr("CR, CR LF and LF")), "optLineEndsAll");
    // Radio buttons exclude each other by themselves only among siblings, and each of these sits
    // in its own row. The button group links them again; a second one below keeps the white space
    // choice independent of this one.
    auto* ends = new QButtonGroup(group);
    ends->addButton(optLineEndsCr);
    ends->addButton(optLineEndsAll);
    layout->addWidget(withWords(optLineEndsCr, tr("the default: a lone LF is part of the line")));
    layout->addWidget(withWords(optLineEndsAll, tr("for files written on Linux or checked out "
                                                   "by git, whose lines end in LF alone "
                                                   "(--line-ends=all)")));

    layout->addWidget(new QLabel(tr("White space (spaces and tabs):")));
    optSpaceExact = named(new QRadioButton(tr("Exact")), "optSpaceExact");
    optSpaceTrailing = named(new QRadioButton(tr("Trailing")), "optSpaceTrailing");
    optSpaceAmount = named(new QRadioButton(tr("Amount")), "optSpaceAmount");
    optSpaceAll = named(new QRadioButton(tr("All")), "optSpaceAll");
    auto* space = new QButtonGroup(group);
    for (QRadioButton* button : {optSpaceExact, optSpaceTrailing, optSpaceAmount, optSpaceAll}) {
        space->addButton(button);
    }
    layout->addWidget(withWords(optSpaceExact, tr("every space counts")));
    layout->addWidget(
        withWords(optSpaceTrailing, tr("white space at the end of a line does not count (-Z)")));
    layout->addWidget(withWords(optSpaceAmount, tr("one space is as good as several; none at "
                                                   "the end of a line either (-b)")));
    layout->addWidget(withWords(optSpaceAll, tr("white space does not count anywhere (-w)")));

    chkBlankLines = named(new QCheckBox(tr("Blank lines")), "chkBlankLines");
    layout->addWidget(withWords(
        chkBlankLines, tr("a line that is empty or only white space is passed over (-B)")));
    chkCase = named(new QCheckBox(tr("Case")), "chkCase");
    layout->addWidget(withWords(chkCase, tr("A and a are the same; letters beyond A to Z keep "
                                            "their case (-i)")));

    txtPatterns = entryBox("txtPatterns", 3);
    describe(txtPatterns, tr("Patterns of lines to pass over"),
             tr("One regular expression a line; a line that matches one is passed over"));
    layout->addWidget(buddyLabel(tr("&Pass over lines that match (one Perl regular expression "
                                    "a line, such as ^# or generated on) (-I):"),
                                 txtPatterns));
    layout->addWidget(txtPatterns);
    return group;
}

QWidget* frmOptions::createNumbers() {
    auto* group = named(new QGroupBox(tr("Numbers within a tolerance")), "fraNumbers");
    auto* layout = new QFormLayout(group);
    // Any text can be typed here, as there is no validator; choices judges it when OK is clicked.
    txtAbsolute = named(new QLineEdit, "txtAbsolute");
    txtAbsolute->setPlaceholderText(tr("none"));
    txtRelative = named(new QLineEdit, "txtRelative");
    txtRelative->setPlaceholderText(tr("none"));
    layout->addRow(buddyLabel(tr("A&bsolute:"), txtAbsolute),
                   withWords(txtAbsolute, tr("the same when |a − b| is at most this, such as "
                                             "0.001")));
    layout->addRow(buddyLabel(tr("&Relative:"), txtRelative),
                   withWords(txtRelative, tr("the same when |a − b| / min(|a|, |b|) is at most "
                                             "this, such as 1e-9; either one suffices")));
    // In words a screen reader reads well, in place of the formulas beside them.
    describe(txtAbsolute, tr("Absolute tolerance"),
             tr("Two numbers are the same when they differ by at most this; empty: none"));
    describe(txtRelative, tr("Relative tolerance"),
             tr("Two numbers are the same when their difference over the smaller of the two is "
                "at most this; empty: none"));
    return group;
}

QWidget* frmOptions::createTree() {
    auto* group = named(new QGroupBox(tr("Which files")), "fraTree");
    auto* layout = new QVBoxLayout(group);
    chkRecursive = named(new QCheckBox(tr("Whole &tree")), "chkRecursive");
    layout->addWidget(
        withWords(chkRecursive, tr("every file in every folder under the working directory, "
                                   "by its path; the target folder is left out (-r)")));
    txtInclude = entryBox("txtInclude", 2);
    describe(txtInclude, tr("Names to include"),
             tr("One glob a line, such as *.csv; given, they replace the .dat rule"));
    txtExclude = entryBox("txtExclude", 2);
    describe(txtExclude, tr("Names to leave out"), tr("One glob a line, such as *.tmp"));
    auto* globs = new QFormLayout;
    globs->addRow(buddyLabel(tr("&Include:"), txtInclude), txtInclude);
    globs->addRow(buddyLabel(tr("E&xclude:"), txtExclude), txtExclude);
    layout->addLayout(globs);
    // The separator is filled in after translation, so one translated text serves whatever
    // kSeparator is.
    layout->addWidget(new QLabel(tr("One glob a line: * ? [...] within a name, ** for any "
                                    "depth; with a %1 it matches the path. Include replaces the "
                                    ".dat rule.")
                                     .arg(QLatin1Char(kSeparator))));
    return group;
}

// The reverse of choices: a rule added to one has to be added to the other, or it is lost on the
// way through the dialog. Checking one radio button unchecks the rest of its group, so only the
// wanted one is set.
void frmOptions::setChoices(const RuleChoices& choices) {
    const CompareRules& rules = choices.rules;
    (rules.lineEnds == LineEnds::All ? optLineEndsAll : optLineEndsCr)->setChecked(true);
    switch (rules.whiteSpace) {
    case WhiteSpace::Exact:
        optSpaceExact->setChecked(true);
        break;
    case WhiteSpace::Trailing:
        optSpaceTrailing->setChecked(true);
        break;
    case WhiteSpace::Amount:
        optSpaceAmount->setChecked(true);
        break;
    case WhiteSpace::All:
        optSpaceAll->setChecked(true);
        break;
    }
    chkBlankLines->setChecked(rules.ignoreBlankLines);
    chkCase->setChecked(rules.ignoreCase);
    // linesOf here and entriesOf in choices must be given the same RuleEntry kind for the same
    // box.
    txtPatterns->setPlainText(linesOf(rules.ignorePatterns, RuleEntry::Pattern));
    // Tests whether there is a tolerance, not its size: 0 is shown as a number, and only a missing
    // one gives the empty text that choices reads as none.
    const auto toleranceText = [](const std::optional<double>& tolerance) {
        // The shortest text that reads back as the same number: 1e-09.
        return tolerance ? QString::fromStdString(numberText(*tolerance)) : QString();
    };
    txtAbsolute->setText(toleranceText(rules.absoluteTolerance));
    txtRelative->setText(toleranceText(rules.relativeTolerance));
    chkRecursive->setChecked(choices.selection.recursive);
    txtInclude->setPlainText(linesOf(choices.selection.include, RuleEntry::Glob));
    txtExclude->setPlainText(linesOf(choices.selection.exclude, RuleEntry::Glob));
}

// Changes no control, and stops at the first problem: patterns in their order, then the absolute
// tolerance, then the relative one. On success why is left untouched.
std::optional<RuleChoices> frmOptions::choices(QString* why) const {
    RuleChoices choices;
    CompareRules& rules = choices.rules;
    rules.lineEnds = optLineEndsAll->isChecked() ? LineEnds::All : LineEnds::Cr;
    rules.whiteSpace = optSpaceTrailing->isChecked() ? WhiteSpace::Trailing
                       : optSpaceAmount->isChecked() ? WhiteSpace::Amount
                       : optSpaceAll->isChecked()    ? WhiteSpace::All
                                                     : WhiteSpace::Exact;
    rules.ignoreBlankLines = chkBlankLines->isChecked();
    rules.ignoreCase = chkCase->isChecked();
    rules.ignorePatterns = entriesOf(txtPatterns->toPlainText(), RuleEntry::Pattern);
    // Lets each check below refuse in one statement; the caller may pass no why, and then the
    // reason is dropped.
    const auto refuse = [why](const QString& reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return std::nullopt;
    };
    for (const std::string& pattern : rules.ignorePatterns) {
        if (const std::optional<QString> problem = patternProblem(pattern)) {
            // Both texts go into a single arg() call, since a chain of calls could fill in a %1
            // typed within the pattern itself.
            return refuse(tr("The pattern %1 cannot be used: %2.")
                              .arg(QString::fromStdString(pattern), *problem));
        }
    }
    // Pairs each box with the field it fills, so both tolerances pass the same check. The pointers
    // lead into the local choices, which outlives the table's use.
    const struct {
        QLineEdit* box;
        std::optional<double>* value;
        QString what;
    } tolerances[] = {{txtAbsolute, &rules.absoluteTolerance, tr("absolute tolerance")},
                      {txtRelative, &rules.relativeTolerance, tr("relative tolerance")}};
    for (const auto& tolerance : tolerances) {
        // Spaces alone count as empty and mean no tolerance; without this skip they would go to
        // the parser as if a number had been typed.
        if (tolerance.box->text().trimmed().isEmpty()) {
            continue;
        }
        *tolerance.value = parseTolerance(tolerance.box->text());
        // Asks whether a number came back, not whether it differs from zero, so a typed 0 is
        // accepted.
        if (!*tolerance.value) {
            return refuse(tr("The %1 \"%2\" is not a number that is 0 or more, such as 0.001 "
                             "or 1e-9.")
                              .arg(tolerance.what, tolerance.box->text().trimmed()));
        }
    }
    // Nothing from here on can refuse: the globs are taken as entriesOf returns them.
    choices.selection.recursive = chkRecursive->isChecked();
    choices.selection.include = entriesOf(txtInclude->toPlainText(), RuleEntry::Glob);
    choices.selection.exclude = entriesOf(txtExclude->toPlainText(), RuleEntry::Glob);
    return choices;
}

void frmOptions::cmdOK_Click() {
    QString why;
    const std::optional<RuleChoices> taken = choices(&why);
    if (!taken) {
        // The dialog stays open with what was typed, to be put right.
        dialogs_.message(this, why, MessageIcon::Critical);
        return;
    }
    // The dialog is closed before the signal goes out, so directly connected slots run with it
    // already hidden. The emitted value is the local copy, not the controls.
    accept();
    emit chosen(*taken);
}

void frmOptions::cmdDefaults_Click() {
    // Only the controls change, to a default-built RuleChoices; nothing is emitted until OK, so
    // Cancel still abandons the reset.
    setChoices({});
}

} // namespace twinlook
