#include "ui/frm_compare.h"

#include "core/only_in_target.h"
#include "core/run_comparison.h"
#include "selection/target_directory.h"
#include "ui/accessibility.h"
#include "ui/dialogs.h"
#include "ui/entry_pane.h"
#include "ui/frm_about.h"
#include "ui/frm_difference.h"
#include "ui/frm_options.h"
#include "ui/frm_target.h"
#include "ui/layout_main_window.h"
#include "ui/look.h"
#include "ui/notices.h"
#include "ui/open_files.h"
#include "ui/path_label.h"
#include "ui/placement.h"
#include "ui/report_actions.h"
#include "ui/shown_texts.h"
#include "ui/twips.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace twinlook {

namespace {

constexpr double kClientWidth = 8745;
constexpr double kClientHeight = 5745;
const QColor kTitleBlue(0, 0, 192);
const QColor kRed(255, 0, 0);
const QColor kLineMagenta(255, 0, 255);
const QColor kClearFace(224, 224, 224);

template <class Control> Control* create(QWidget* holder, const char* name) {
    auto* control = new Control(holder);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

template <class Label = QLabel>
Label* createLabel(QWidget* holder, const char* name, const QString& text,
                   Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = create<Label>(holder, name);
    label->setText(text);
    // Labels show their text from the top, as the design's narrow labels expect.
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

// The window's default button. Outside a dialog Qt takes the default role
// from an auto-default button when the focus leaves it; this one keeps it.
// (Auto-default all the same: the style leaves room for the default frame
// only around auto-default buttons.)
class DefaultButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QPushButton::focusOutEvent(event);
        setDefault(true);
    }
};

template <class Button = QPushButton>
QPushButton* createButton(QWidget* holder, const char* name, const QString& caption,
                          bool bold = false) {
    auto* button = create<Button>(holder, name);
    button->setText(caption);
    // Enter clicks the button that has the focus.
    button->setAutoDefault(true);
    if (bold) {
        button->setFont(timesFont(9, true));
    }
    return button;
}

QGroupBox* createGroup(QWidget* holder, const char* name, const QString& caption) {
    auto* group = create<QGroupBox>(holder, name);
    group->setTitle(caption);
    return group;
}

EntryPane* createTextBox(QWidget* holder, const char* name, const QColor& background) {
    auto* box = create<EntryPane>(holder, name);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    // Entries read left to right whatever script a name is in: a line of a
    // right-to-left name would otherwise start at the right, its number and
    // count thrown to the far end. Only the drawing changes; the text does not.
    QTextOption option = box->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    box->document()->setDefaultTextOption(option);
    markEscapes(box);
    setColour(box, QPalette::Base, background);
    return box;
}

QFrame* createLine(QWidget* holder, const char* name) {
    auto* line = create<QFrame>(holder, name);
    hideDecoration(line);
    line->setFrameShape(QFrame::NoFrame);
    setBackground(line, kLineMagenta);
    return line;
}

QLabel* createCountLabel(QWidget* holder, const char* name, const QString& accessibleName) {
    auto* label = createLabel(holder, name, {}, Qt::AlignHCenter);
    exposeReadout(label, accessibleName);
    label->setFont(gothicFont(9));
    setBackground(label, menuBarColour());
    return label;
}

void setShown(QLabel* label, const std::string& text) {
    setLabelText(label, shownText(text));
}

void setShown(QPlainTextEdit* box, const std::string& text) {
    box->setPlainText(shownText(text));
}

// A key that types a character, as opposed to editing, moving and function
// keys and to the keys the window's buttons and shortcuts take.
bool typesCharacter(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        break;
    }
    // Delete comes with the DEL character on some keyboards and keypads.
    return !key.text().isEmpty() && key.text().front() != QChar(0x7f) &&
           !(key.modifiers() & (Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

frmCompare::frmCompare(Dialogs& dialogs, const std::string& startDirectory, QWidget* parent)
    : frmCompare(dialogs, startDirectory, RuleChoices(), parent) {}

frmCompare::frmCompare(Dialogs& dialogs, const std::string& startDirectory,
                       const RuleChoices& choices, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), startDirectory_(startDirectory),
      dpi_(screen()->logicalDotsPerInch()), startChoices_(choices) {
    exposeWindow(this, QAccessible::Window);
    setObjectName(QStringLiteral("frmCompare"));
    setFont(timesFont(9));

    createTitle();
    createWorkingDirectory();
    createTargetDirectory();
    createController();
    createSelectedFiles();
    createResultPanes();
    createRules();
    setFocusOrder();
    describeControls();
    setUpKeys();

    setWindowTitle(QStringLiteral("Compare Files between two Directories."));
    resize(twipsToPixels(kClientWidth, dpi_), twipsToPixels(kClientHeight, dpi_));
    centreWhenShown(this, [this] { return screen()->availableGeometry(); });
    Form_Load();
}

void frmCompare::createTitle() {
    Label4 = createLabel(this, "Label4",
                         QStringLiteral("Comparison by Contents Between Two Directories"),
                         Qt::AlignHCenter);
    Label4->setFont(timesFont(18, true));
    setColour(Label4, QPalette::WindowText, kTitleBlue);
    place(Label4, 120, 0, 8295, 495);

    Label5 = createLabel(this, "Label5", QStringLiteral("Twinlook team"), Qt::AlignRight);
    setColour(Label5, QPalette::WindowText, kTitleBlue);
    place(Label5, 5520, 480, 1215, 255);

    cmdAbout = createButton<DefaultButton>(this, "cmdAbout", QStringLiteral("Information"));
    cmdAbout->setDefault(true);
    place(cmdAbout, 6840, 480, 1095, 255);
    connect(cmdAbout, &QPushButton::clicked, this, &frmCompare::cmdAbout_Click);
}

void frmCompare::createWorkingDirectory() {
    Frame1 = createGroup(this, "Frame1", QStringLiteral("1. Working Directory"));
    place(Frame1, 120, 840, 4215, 975);

    lblDir1 = createLabel<PathLabel>(Frame1, "lblDir1", QStringLiteral("Empty"), Qt::AlignHCenter);
    setColour(lblDir1, QPalette::WindowText, kRed);
    place(lblDir1, 120, 240, 3975, 255);

    Label1 = createLabel(Frame1, "Label1", QStringLiteral("Total Number of Files ="));
    place(Label1, 1080, 600, 1935, 255);

    lblTotal = createLabel(Frame1, "lblTotal", {});
    exposeReadout(lblTotal, tr("Total number of files"));
    lblTotal->setFont(gothicFont(9));
    place(lblTotal, 2880, 600, 495, 255);

    Line1 = createLine(this, "Line1");
    placeLine(Line1, 120, 4080, 1920);
}

void frmCompare::createTargetDirectory() {
    Frame2 = createGroup(this, "Frame2", QStringLiteral("2. Target Directory"));
    place(Frame2, 120, 2040, 4215, 1095);

    lblDir2 = createLabel<PathLabel>(
        Frame2, "lblDir2", QStringLiteral("Default Directory = Working Directory\\temp\\"),
        Qt::AlignHCenter);
    setColour(lblDir2, QPalette::WindowText, kRed);
    setBackground(lblDir2, menuBarColour());
    place(lblDir2, 120, 240, 3975, 255);

    cmdChange =
        createButton(Frame2, "cmdChange", QStringLiteral("[3] Change Target Directory"), true);
    setColour(cmdChange, QPalette::Button, QColor(192, 192, 192));
    place(cmdChange, 240, 600, 3735, 375);
    connect(cmdChange, &QPushButton::clicked, this, &frmCompare::cmdChange_Click);
}

void frmCompare::createController() {
    Frame7 = createGroup(this, "Frame7", QStringLiteral("Controller"));
    place(Frame7, 4440, 840, 1695, 2295);

    cmdOpen = createButton(Frame7, "cmdOpen", QStringLiteral("&OPEN FILES"), true);
    place(cmdOpen, 120, 240, 1455, 495);
    connect(cmdOpen, &QPushButton::clicked, this, &frmCompare::cmdOpen_Click);

    cmdCompare = createButton(Frame7, "cmdCompare", QStringLiteral("&COMPARE"), true);
    place(cmdCompare, 120, 720, 1455, 495);
    connect(cmdCompare, &QPushButton::clicked, this, &frmCompare::cmdCompare_Click);

    cmdExit = createButton(Frame7, "cmdExit", QStringLiteral("E &X I T"), true);
    place(cmdExit, 120, 1200, 1455, 495);
    connect(cmdExit, &QPushButton::clicked, this, &frmCompare::cmdExit_Click);

    // Its two-line caption is set at load.
    Command4 = createButton(Frame7, "Command4", QStringLiteral("CHANGE TARGET"), true);
    place(Command4, 120, 1680, 1455, 495);
    connect(Command4, &QPushButton::clicked, this, &frmCompare::Command4_Click);
}

void frmCompare::createSelectedFiles() {
    Frame4 = createGroup(this, "Frame4", QStringLiteral("Selected Files.."));
    place(Frame4, 6240, 840, 2415, 2295);

    txtFiles1 = createTextBox(Frame4, "txtFiles1", activeBorderColour());
    place(txtFiles1, 120, 240, 2175, 1935);

    Line2 = createLine(this, "Line2");
    placeLine(Line2, 120, 8640, 3240);
}

// One result pane: its group, count label, CLEAR button and text box, in
// twips; the three panes differ only in these values.
struct ResultPaneDesign {
    const char* frame;
    const char* caption;
    QString subject; // what the pane holds, in words
    const char* count;
    const char* clear;
    const char* text;
    QColor background;
    double left, width, clearLeft, clearWidth;
};

void frmCompare::createResultPane(const ResultPaneDesign& d, QGroupBox*& frame, QLabel*& count,
                                  QPushButton*& clear, EntryPane*& text,
                                  void (frmCompare::*clearClick)()) {
    frame = createGroup(this, d.frame, QString::fromLatin1(d.caption));
    place(frame, d.left, 3360, d.width, 2295);
    count = createCountLabel(frame, d.count, tr("%1 count").arg(d.subject));
    place(count, 240, 240, 855, 170);
    clear = createButton(frame, d.clear, QStringLiteral("CLEAR"));
    setColour(clear, QPalette::Button, kClearFace);
    place(clear, d.clearLeft, 240, d.clearWidth, 255);
    connect(clear, &QPushButton::clicked, this, clearClick);
    text = createTextBox(frame, d.text, d.background);
    place(text, 120, 600, d.width - 240, 1575);
    describe(text, d.subject);
    describe(clear, tr("Clear %1").arg(d.subject.toLower()),
             tr("Empties the pane of %1 and its count").arg(d.subject.toLower()));
}

void frmCompare::createResultPanes() {
    createResultPane({"Frame3", kDifferentHeading, tr("Different files"), "lblDifferent",
                      "Command1", "txtText1", QColor(255, 192, 192), 120, 2895, 1680, 1095},
                     Frame3, lblDifferent, Command1, txtText1, &frmCompare::Command1_Click);
    // Its entries open their Difference windows.
    txtText1->openEntries([this](int line) { return differentPair(line).has_value(); },
                          [this](int line) {
                              QString why;
                              differentPair(line, &why);
                              return why;
                          });
    connect(txtText1, &EntryPane::entryActivated, this, &frmCompare::showDifference);
    createResultPane({"Frame5", kSameHeading, tr("Same files"), "lblSame", "Command2", "txtText2",
                      QColor(192, 192, 255), 3120, 2895, 1680, 1095},
                     Frame5, lblSame, Command2, txtText2, &frmCompare::Command2_Click);
    createResultPane({"Frame6", kMissingHeading, tr("Files not in target"), "lblNotExist",
                      "Command3", "txtText3", QColor(192, 255, 255), 6120, 2535, 1440, 975},
                     Frame6, lblNotExist, Command3, txtText3, &frmCompare::Command3_Click);
    // Under the count, in the room above the pane: the panes keep their layout.
    lblOnlyInTarget = createLabel(Frame6, "lblOnlyInTarget", {});
    lblOnlyInTarget->setFont(gothicFont(7));
    lblOnlyInTarget->setTextFormat(Qt::RichText);
    // A stop in the tab order after the pane's CLEAR while it is shown; Enter
    // on it opens the list, as a click does.
    lblOnlyInTarget->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblOnlyInTarget->setFocusPolicy(Qt::StrongFocus);
    lblOnlyInTarget->installEventFilter(this);
    place(lblOnlyInTarget, 240, 420, 1170, 180);
    lblOnlyInTarget->hide();
    connect(lblOnlyInTarget, &QLabel::linkActivated, this, &frmCompare::listOnlyInTarget);
}

// In the room left of the credit line, under the title: the specified
// controls keep their places. Neither takes the focus (Ctrl+, opens the
// dialog), so the focus order stays as it is.
void frmCompare::createRules() {
    lblOptions =
        createLabel(this, "lblOptions",
                    QStringLiteral("<a href=\"options\">%1</a>").arg(tr("Compare options...")));
    lblOptions->setTextFormat(Qt::RichText);
    lblOptions->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblOptions->setFocusPolicy(Qt::NoFocus);
    lblOptions->setToolTip(tr("What counts as the same, and which files are taken (Ctrl+,)"));
    describe(lblOptions, tr("Compare options"),
             tr("Opens the Compare options dialog: what counts as the same, and which files "
                "are taken (Ctrl+,)"));
    place(lblOptions, 120, 480, 1380, 255);
    connect(lblOptions, &QLabel::linkActivated, this, &frmCompare::showOptions);

    lblRules = createLabel(this, "lblRules", {});
    lblRules->setTextFormat(Qt::PlainText); // a pattern may look like markup
    setColour(lblRules, QPalette::WindowText, kRed);
    lblRules->setFont(timesFont(8));
    exposeReadout(lblRules, tr("Rules in force"));
    place(lblRules, 1520, 500, 3940, 235);
    lblRules->hide();
}

void frmCompare::setFocusOrder() {
    QWidget* const order[] = {cmdCompare, Command1,  txtText1, txtFiles1,       Command2,
                              txtText2,   txtText3,  Command3, lblOnlyInTarget, cmdOpen,
                              cmdExit,    cmdChange, cmdAbout, Command4};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    cmdCompare->setFocus();
}

// Names in words for the controls whose captions do not read as such, and
// what the buttons do.
void frmCompare::describeControls() {
    Label4->setAccessibleDescription(tr("Click it for the information window"));
    describe(cmdAbout, tr("Information"), tr("Shows the version and the contact address"));
    describe(cmdChange, tr("Change target directory"), tr("Opens the target directory chooser"));
    describe(cmdOpen, tr("Open files"), tr("Picks the files to compare, in any directory"));
    describe(cmdCompare, tr("Compare"),
             tr("Compares every selected file with its namesake in the target directory"));
    describe(cmdExit, tr("Exit"), tr("Ends Twinlook"));
    describe(Command4, tr("Change target"), tr("Opens the target directory chooser"));
    describe(txtFiles1, tr("Selected files"));
}

// Enter on a button and Esc are Qt's (auto-default buttons, a shortcut);
// the filter takes what they do not give: the key code of COMPARE and the
// click on the title. The panes ask for their menus themselves.
void frmCompare::setUpKeys() {
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape_, &QShortcut::activated, cmdAbout, &QPushButton::click);
    // F5 compares again, as COMPARE does.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &frmCompare::cmdCompare_Click);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this),
            &QShortcut::activated, this, &frmCompare::copyReport);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this,
            &frmCompare::saveReport);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this), &QShortcut::activated,
            this, &frmCompare::showOptions);
    cmdCompare->installEventFilter(this);
    Label4->installEventFilter(this);
    for (EntryPane* pane : {txtFiles1, txtText1, txtText2, txtText3}) {
        connect(pane, &EntryPane::menuRequested, this,
                [this, pane](int line, const QPoint& at) { showPaneMenu(pane, line, at); });
    }
}

// A count of a tree can outgrow its label, laid out for at most 500 files:
// it is then widened to the right, as far as the room its group leaves, so
// that no digit is cut. A count that fits keeps the design's width.
void frmCompare::fitCounts() {
    const struct {
        QLabel* label;
        double left, top, width, height, right;
    } counts[] = {{lblTotal, 2880, 600, 495, 255, 4095},
                  {lblDifferent, 240, 240, 855, 170, 1620},
                  {lblSame, 240, 240, 855, 170, 1620},
                  {lblNotExist, 240, 240, 855, 170, 1380}};
    for (const auto& count : counts) {
        const double needed = pixelsToTwips(
            count.label->fontMetrics().horizontalAdvance(count.label->text()) + 2, dpi_);
        place(count.label, count.left, count.top,
              std::clamp(needed, count.width, count.right - count.left), count.height);
    }
}

void frmCompare::place(QWidget* control, double left, double top, double width, double height) {
    control->setGeometry(twipsRect(left, top, width, height, dpi_));
}

void frmCompare::placeLine(QFrame* line, double x1, double x2, double y) {
    QRect r = twipsRect(x1, y, x2 - x1, 0, dpi_);
    r.setHeight(1);
    line->setGeometry(r);
}

void frmCompare::Form_Load() {
    Command4->setText(shownText("CHANGE\r\n TARGET"));
    Form_Resize();
    state_.rules = startChoices_.rules;
    state_.selection = startChoices_.selection;
    initCompareState(state_, display_, startDirectory_);
    showDisplay();
    showRules();
    // Told once the window is up, over it.
    tellSelection(listingNotice(state_), true);
}

// Told once; the count label's tooltip keeps it.
void frmCompare::tellSelection(const QString& notice, bool later) {
    lblTotal->setToolTip(asToolTip(notice));
    // The tooltip's markup is for the eye; a screen reader reads the words.
    lblTotal->setAccessibleDescription(notice);
    if (notice.isEmpty()) {
        return;
    }
    const auto tell = [this, notice] { dialogs_.message(this, notice, MessageIcon::Warning); };
    if (later) {
        QTimer::singleShot(0, this, tell);
    } else {
        tell();
    }
}

void frmCompare::Form_Resize() {
    const auto layout =
        layoutMainWindow(static_cast<float>(pixelsToTwips(width(), dpi_)) + kDesignFrameWidth,
                         static_cast<float>(pixelsToTwips(height(), dpi_)) + kDesignFrameHeight);
    if (!layout) {
        return;
    }
    const auto apply = [this](QWidget* control, const TwipsRect& r) {
        place(control, r.left, r.top, r.width, r.height);
    };
    apply(Frame4, layout->Frame4);
    apply(txtFiles1, layout->txtFiles1);
    placeLine(Line2, 120, layout->line2Right, 3240);
    apply(Frame3, layout->Frame3);
    apply(txtText1, layout->txtText1);
    apply(Frame5, layout->Frame5);
    apply(txtText2, layout->txtText2);
    apply(Frame6, layout->Frame6);
    apply(txtText3, layout->txtText3);
}

void frmCompare::showDisplay() {
    setShown(lblDir1, display_.lblDir1);
    // A directory label cuts a long path at the left: the whole of it is in
    // the tooltip and, with what it is, in the description.
    lblDir1->describeAs(tr("Working directory"));
    setShown(lblDir2, display_.lblDir2);
    lblDir2->describeAs(tr("Target directory"));
    checkTarget();
    setShown(lblTotal, display_.lblTotal);
    ShownTexts shown = shownTexts(state_, display_);
    txtFiles1->setPlainText(shown.files);
    txtText1->setPlainText(shown.different);
    txtText2->setPlainText(shown.same);
    txtText3->setPlainText(shown.missing);
    txtText1->setTips(std::move(shown.reasons));
    differentLines_ = display_.txtText1.empty()
                          ? QStringList()
                          : shown.different.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    setShown(lblDifferent, display_.lblDifferent);
    setShown(lblSame, display_.lblSame);
    setShown(lblNotExist, display_.lblNotExist);
    fitCounts();
}

// The target can come and go while the window waits: it is looked at again
// whenever the window comes to the front and before every COMPARE.
void frmCompare::checkTarget() {
    lblDir2->setWarning(targetHint(state_.targetDir, state_.workDir));
}

void frmCompare::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && run_ == nullptr) {
        checkTarget();
    }
}

void frmCompare::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmCompare::closeEvent(QCloseEvent* event) {
    event->accept();
    if (run_ != nullptr) {
        if (!run_->stopAndWait()) {
            // Nothing is written anywhere, so nothing is left half-done.
            std::_Exit(0);
        }
        // Its results are never shown.
        delete std::exchange(run_, nullptr);
    }
    endProcess();
}

// Ends the event loop whatever other windows are open, so the process ends
// as soon as this handler returns.
void frmCompare::endProcess() {
    QCoreApplication::exit(0);
}

bool frmCompare::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == cmdCompare && typesCharacter(key)) {
            cmdCompare_KeyPress(key.text().front().unicode());
            return true;
        }
        if (watched == lblOnlyInTarget && isEnter(key)) {
            listOnlyInTarget();
            return true;
        }
    } else if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            Label4->rect().contains(mouse->position().toPoint())) {
            Label4_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Enter while no control has the focus, and Enter in a pane where it opens
// no entry.
void frmCompare::keyPressEvent(QKeyEvent* event) {
    if (isEnter(*event)) {
        cmdAbout->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only the entries of the latest run's report as it was shown: not after
// CLEAR, nor a line that typing has changed (whose entry is then told in
// why). Lines the typing left alone still name their entries.
std::optional<ComparedPair> frmCompare::differentPair(int block, QString* why) const {
    if (block < 0 || display_.txtText1.empty()) {
        return std::nullopt;
    }
    const QString line = txtText1->document()->findBlockByNumber(block).text();
    const qsizetype entry = differentLines_.indexOf(line);
    if (entry < 0) {
        if (why != nullptr && !line.isEmpty()) {
            *why = tr("This line was changed by typing: it names no file of the last COMPARE");
        }
        return std::nullopt;
    }
    std::optional<ComparedPair> pair = differentEntry(state_, static_cast<std::size_t>(entry));
    // Read as the run that found it compared, whatever is in force since.
    if (pair && shownChoices_) {
        pair->rules = shownChoices_->rules;
    }
    return pair;
}

void frmCompare::showDifference(int block) {
    if (const std::optional<ComparedPair> pair = differentPair(block)) {
        const auto entry = static_cast<std::size_t>(
            differentLines_.indexOf(txtText1->document()->findBlockByNumber(block).text()));
        frmDifference* shown = openDifference(
            *pair, this,
            entry < differentStamps_.size() ? std::optional<PairStamps>(differentStamps_[entry])
                                            : std::nullopt);
        connect(shown, &frmDifference::compareAgain, this, &frmCompare::cmdCompare_Click,
                Qt::UniqueConnection);
    }
}

// After a run, a Difference window shows its file's pair of that run.
void frmCompare::refreshDifference(frmDifference* shown) {
    const std::string& name = shown->pair().name;
    for (std::size_t entry = 0;; ++entry) {
        const std::optional<ComparedPair> pair = differentEntry(state_, entry);
        if (!pair) {
            break;
        }
        if (pair->name == name) {
            shown->readAgain(*pair, entry < differentStamps_.size()
                                        ? std::optional<PairStamps>(differentStamps_[entry])
                                        : std::nullopt);
            return;
        }
    }
    // Not different any more: the window says what the files give now.
    const std::vector<std::string>& names = run_->request().names;
    for (std::size_t i = 0; i < names.size() && i < state_.findings.size(); ++i) {
        if (names[i] == name) {
            ComparedPair pair{state_.workDir, state_.targetDir, name, state_.findings[i]};
            pair.rules = state_.rules;
            shown->readAgain(std::move(pair), std::nullopt);
            return;
        }
    }
}

void frmCompare::showPaneMenu(QPlainTextEdit* pane, int block, const QPoint& globalPos) {
    // One at a time: a platform may send its own context menu event for the
    // Shift+F10 the filter has already taken.
    if (const auto* open = pane->findChild<QMenu*>(pane->objectName() + QStringLiteral("Menu"));
        open != nullptr && open->isVisible()) {
        return;
    }
    PaneMenuActions actions;
    if (pane == txtText1) {
        actions.showDifference = [this, block] { showDifference(block); };
        actions.differenceEnabled = differentPair(block, &actions.differenceWhy).has_value();
    }
    if (report_) {
        actions.copyReport = [this] { copyReport(); };
        actions.saveReport = [this] { saveReport(); };
    }
    QMenu* menu = createPaneMenu(pane, actions);
    menu->popup(globalPos);
    // Enter takes Show Difference at once.
    if (QAction* show = menu->defaultAction()) {
        menu->setActiveAction(show);
    }
}

void frmCompare::copyReport() {
    if (report_) {
        QGuiApplication::clipboard()->setText(windowReportText(*report_));
    }
}

void frmCompare::saveReport() {
    if (report_) {
        twinlook::saveReport(dialogs_, this, *report_);
    }
}

void frmCompare::showOnlyInTarget() {
    const std::size_t count = onlyInTarget_.size();
    lblOnlyInTarget->setVisible(count > 0);
    if (count == 0) {
        return;
    }
    // Short, to fit beside CLEAR; the tooltip and the name say it whole.
    const QString text = tr("%1 only in target").arg(count);
    const QString words =
        count == 1 ? tr("1 file only in the target") : tr("%1 files only in the target").arg(count);
    lblOnlyInTarget->setText(QStringLiteral("<a href=\"list\">%1</a>").arg(text));
    constexpr std::size_t kTipNames = 20;
    QStringList names;
    for (std::size_t i = 0; i < count && i < kTipNames; ++i) {
        names << shownText(onlyInTarget_[i]).toHtmlEscaped();
    }
    if (count > kTipNames) {
        names << tr("and %1 more").arg(count - kTipNames);
    }
    lblOnlyInTarget->setToolTip(QStringLiteral("<p style='white-space:pre'>") +
                                words.toHtmlEscaped() + QStringLiteral(":<br>") +
                                names.join(QStringLiteral("<br>")) + QStringLiteral("</p>"));
    lblOnlyInTarget->setAccessibleName(words);
    lblOnlyInTarget->setAccessibleDescription(tr("Click it or press Enter for the list"));
}

// The click lists them one a line, as many as a message box shows well; the
// saved report has them all.
void frmCompare::listOnlyInTarget() {
    if (!report_) {
        return;
    }
    constexpr std::size_t kListed = 40;
    QStringList lines;
    for (std::size_t i = 0; i < onlyInTarget_.size() && i < kListed; ++i) {
        lines << shownText(onlyInTarget_[i]);
    }
    if (onlyInTarget_.size() > kListed) {
        lines << tr("and %1 more (Save Report... lists them all)")
                     .arg(onlyInTarget_.size() - kListed);
    }
    dialogs_.message(
        this,
        tr("Files in the target directory %1 that the working directory has not:\n\n%2")
            .arg(shownText(report_->targetDir), lines.join(QLatin1Char('\n'))),
        MessageIcon::None);
}

void frmCompare::cmdCompare_KeyPress(int keyCode) {
    dialogs_.message(this, QString::number(keyCode), MessageIcon::None);
}

void frmCompare::cmdCompare_Click() {
    if (run_ != nullptr) {
        return; // pressed by an assistive tool, which the input filter does not see
    }
    checkTarget();
    const std::optional<RunRequest> request = startRun(state_);
    if (!request) {
        dialogs_.message(this, QString::fromUtf8(kEmptySelectionMessage), MessageIcon::Critical);
        return;
    }
    runChoices_ = choicesInForce();
    run_ = new ComparisonRun(*request, runOptions_, this);
    connect(run_, &ComparisonRun::finished, this, &frmCompare::runFinished);
    connect(run_, &ComparisonRun::cancelled, this, &frmCompare::runCancelled);
    connect(run_, &ComparisonRun::failed, this, &frmCompare::runFailed);
    // Esc belongs to the progress window meanwhile.
    escape_->setEnabled(false);
    run_->start();
}

void frmCompare::runFinished() {
    const RunRequest& request = run_->request();
    finishRun(state_, display_, request, run_->takeReports());
    // The target's own files by the startup listing's rule; a selection by
    // rules (a tree, globs) would need its own, so none are claimed for it.
    onlyInTarget_ = runChoices_.selection.any()
                        ? std::vector<std::string>()
                        : filesOnlyInTarget(request.workDir, request.targetDir);
    // The fourth report where the window shows such files.
    report_ =
        buildReport(request.workDir, request.targetDir, request.names, state_.findings,
                    onlyInTarget_.empty() ? std::nullopt
                                          : std::optional<std::vector<std::string>>(onlyInTarget_),
                    request.rules);
    differentStamps_ = stampDifferentEntries(state_);
    shownChoices_ = runChoices_;
    showDisplay();
    showOnlyInTarget();
    showRules();
    for (frmDifference* shown : findChildren<frmDifference*>()) {
        refreshDifference(shown);
    }
    cmdExit->setFocus();
    endRun();
}

// A cancelled run leaves the window as it was before COMPARE.
void frmCompare::runCancelled() {
    if (QWidget* focus = run_->focusBefore()) {
        focus->setFocus();
    }
    endRun();
}

// As a cancelled run, and the user is told why.
void frmCompare::runFailed(const QString& reason) {
    QWidget* focus = run_->focusBefore();
    dialogs_.message(this, tr("The comparison stopped: %1.").arg(reason), MessageIcon::Critical);
    if (focus != nullptr) {
        focus->setFocus();
    }
    endRun();
}

void frmCompare::endRun() {
    std::exchange(run_, nullptr)->deleteLater();
    escape_->setEnabled(true);
}

void frmCompare::cmdExit_Click() {
    endProcess();
}

void frmCompare::cmdOpen_Click() {
    // The panes are emptied, and what goes with them.
    report_.reset();
    onlyInTarget_.clear();
    showOnlyInTarget();
    shownChoices_.reset();
    // The picks are the selection now, whatever the rules of the listing.
    listedByRules_ = false;
    showRules();
    const PickLeftOut leftOut =
        applyOpenFiles(dialogs_, this, state_, display_, [this] { showDisplay(); });
    showDisplay();
    tellSelection(pickedNotice(leftOut.count, leftOut.first));
    cmdCompare->setFocus();
}

void frmCompare::cmdChange_Click() {
    showTarget();
}

void frmCompare::Command4_Click() {
    showTarget();
}

void frmCompare::showTarget() {
    if (!target_) {
        target_ = new frmTarget(state_.workDir, this);
        connect(target_, &frmTarget::targetChosen, this, [this](const std::string& dir) {
            setTargetDirectory(state_, display_, dir);
            // The walk of a tree passes over the target: another target may
            // give another selection.
            if (listedByRules_ && state_.selection.recursive) {
                listAgain();
            }
            showDisplay();
            activateWindow();
            cmdCompare->setFocus();
        });
    }
    target_->present();
}

void frmCompare::showOptions() {
    if (run_ != nullptr) {
        return; // the rules of a run are those it started with
    }
    if (!options_) {
        options_ = new frmOptions(dialogs_, this);
        connect(options_, &frmOptions::chosen, this, &frmCompare::takeChoices);
    }
    options_->setChoices({state_.rules, state_.selection});
    // Window-modal: the rules cannot change under a COMPARE being started.
    options_->open();
}

void frmCompare::takeChoices(const RuleChoices& choices) {
    const bool listAnew = choices.selection != state_.selection;
    state_.rules = choices.rules;
    state_.selection = choices.selection;
    if (listAnew) {
        listAgain();
    }
    showRules();
}

// As the startup listing, in the working directory of the moment; the panes
// are emptied, as OPEN FILES empties them, since they were of other files.
void frmCompare::listAgain() {
    report_.reset();
    onlyInTarget_.clear();
    showOnlyInTarget();
    differentStamps_.clear();
    shownChoices_.reset();
    for (std::string* text : {&display_.txtText1, &display_.txtText2, &display_.txtText3,
                              &display_.lblDifferent, &display_.lblSame, &display_.lblNotExist}) {
        text->clear();
    }
    listWorkingDirectory(state_);
    listedByRules_ = true;
    showSelection(state_, display_);
    showDisplay();
    tellSelection(listingNotice(state_));
}

RuleChoices frmCompare::choicesInForce() const {
    return {state_.rules, listedByRules_ ? state_.selection : SelectionRules()};
}

void frmCompare::showRules() {
    const RuleChoices inForce = choicesInForce();
    const bool other = shownChoices_ && *shownChoices_ != inForce;
    if (!inForce.any() && !other) {
        lblRules->hide();
        lblRules->setToolTip({});
        return;
    }
    QString line = inForce.any() ? rulesLine(inForce) : tr("Compared byte for byte");
    if (other) {
        line += tr(" (the panes show a COMPARE under other rules)");
    }
    // One line: cut at the right, whole in the tooltip and for a screen reader.
    const QString shown =
        lblRules->fontMetrics().elidedText(line, Qt::ElideRight, lblRules->width());
    setLabelText(lblRules, shown);
    lblRules->setToolTip(line);
    lblRules->setAccessibleDescription(line);
    lblRules->show();
}

void frmCompare::cmdAbout_Click() {
    if (!about_) {
        about_ = new frmAbout(this);
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void frmCompare::Label4_Click() {
    cmdAbout_Click();
}

// CLEAR changes only what is shown; the run's stored result stays.
void frmCompare::Command1_Click() {
    display_.txtText1.clear();
    display_.lblDifferent.clear();
    setShown(txtText1, display_.txtText1);
    setShown(lblDifferent, display_.lblDifferent);
    fitCounts();
}

void frmCompare::Command2_Click() {
    display_.txtText2.clear();
    display_.lblSame.clear();
    setShown(txtText2, display_.txtText2);
    setShown(lblSame, display_.lblSame);
    fitCounts();
}

void frmCompare::Command3_Click() {
    display_.txtText3.clear();
    display_.lblNotExist.clear();
    setShown(txtText3, display_.txtText3);
    setShown(lblNotExist, display_.lblNotExist);
    fitCounts();
    onlyInTarget_.clear();
    showOnlyInTarget();
}

} // namespace twinlook
