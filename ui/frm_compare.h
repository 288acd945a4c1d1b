// frmCompare: the main window. It owns the compare state, shows the
// directories, the selection and the three result panes, and turns the user's
// clicks and keys into the core's operations.
//
// The controls keep their designer names; what each one is:
//   Label4         the title; a click opens the information window
//   Label5         the credit line under the title
//   cmdAbout       Information: the information window; Enter's and Esc's button
//   Frame1         group "1. Working Directory"
//     lblDir1      the working directory
//     Label1       "Total Number of Files ="
//     lblTotal     the number of selected files
//   Line1          the line under the working directory
//   Frame2         group "2. Target Directory"
//     lblDir2      the target directory, with its warning
//     cmdChange    [3] Change Target Directory: the chooser
//   Frame7         group "Controller"
//     cmdOpen      OPEN FILES: picks the selection
//     cmdCompare   COMPARE: the comparison run
//     cmdExit      EXIT: ends the process
//     Command4     CHANGE TARGET: the chooser, as cmdChange
//   Frame4         group "Selected Files.."
//     txtFiles1    the selection, one name a line
//   Line2          the line above the result panes
//   Frame3         group "Different Files and Lines"
//     lblDifferent the count of different files
//     Command1     CLEAR of the Different pane
//     txtText1     the Different pane; its entries open Difference windows
//   Frame5         group "Same Files and Lines"
//     lblSame      the count of same files
//     Command2     CLEAR of the Same pane
//     txtText2     the Same pane
//   Frame6         group "Not Exist Files in Target Dir."
//     lblNotExist  the count of files not in the target
//     Command3     CLEAR of the Not Exist pane
//     txtText3     the Not Exist pane
//     lblOnlyInTarget  (ours) the target's files with no namesake
//   lblOptions     (ours) the link to the Compare options dialog (Ctrl+,)
//   lblRules       (ours) the rules in force, when any is on
//   CommonDialog1  the file-open dialog: no control here, dialogs_ opens it
#pragma once

#include "core/compare_state.h"
#include "core/files/file_services.h"
#include "core/files/file_stamp.h"
#include "core/report/report.h"
#include "ui/comparison_run.h"
#include "ui/rule_choices.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QFrame;
class QGroupBox;
class QKeyEvent;
class QPoint;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShortcut;

namespace twinlook {

class Dialogs;
class EntryPane;
class frmAbout;
class frmDifference;
class frmOptions;
class frmTarget;
struct ComparedPair;
class PathLabel;
struct ResultPaneDesign;

class frmCompare : public QWidget {
    Q_OBJECT

public:
    // startDirectory is the working directory the window starts in.
    explicit frmCompare(Dialogs& dialogs, const std::string& startDirectory = currentDirectory(),
                        QWidget* parent = nullptr);
    // With rules given on the command line: the startup listing and every
    // COMPARE follow them until the Compare options dialog changes them.
    frmCompare(Dialogs& dialogs, const std::string& startDirectory, const RuleChoices& choices,
               QWidget* parent = nullptr);

    // Called on the worker as each entry of a run starts, and as blocks are
    // read; tests hold a run there to see the window while it lasts.
    void setRunHook(RunHook hook) { runOptions_.started = std::move(hook); }
    void setReadHook(ReadHook hook) { runOptions_.read = std::move(hook); }
    // How many threads a run compares on (0, the default: the cores it may use).
    void setJobs(unsigned jobs) { runOptions_.jobs = jobs; }
    // When a run shows its progress, and how long the close box waits for it.
    const RunTimes& runTimes() const { return runOptions_.times; }
    void setRunTimes(const RunTimes& times) { runOptions_.times = times; }
    const CompareState& compareState() const { return state_; }
    // A run started by COMPARE has not ended yet.
    bool runInProgress() const { return run_ != nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void cmdOpen_Click();
    void cmdCompare_Click();
    void cmdExit_Click();
    void cmdChange_Click();
    void Command4_Click();
    void cmdAbout_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

private:
    void createTitle();
    void createWorkingDirectory();
    void createTargetDirectory();
    void createController();
    void createSelectedFiles();
    void createResultPanes();
    void createRules();
    void createResultPane(const ResultPaneDesign& design, QGroupBox*& frame, QLabel*& count,
                          QPushButton*& clear, EntryPane*& text, void (frmCompare::*clearClick)());
    void setFocusOrder();
    void describeControls();
    void setUpKeys();

    void Form_Load();
    void Form_Resize();
    // Tells what the selection left out or could not read (nothing when
    // notice is empty), now or once the window is up.
    void tellSelection(const QString& notice, bool later = false);
    void Label4_Click();
    // The chooser, created on first use and again after its close box.
    void showTarget();
    void cmdCompare_KeyPress(int keyCode);
    // The Compare options dialog, and what its OK gives: new selection rules
    // list the working directory again as the startup listing does.
    void showOptions();
    void takeChoices(const RuleChoices& choices);
    void listAgain();
    // The line of the rules in force: shown while any is on, or while the
    // panes hold a COMPARE made under other rules than those in force.
    void showRules();
    // The rules that make what is shown: the selection's only while Selected
    // Files is their listing (OPEN FILES picks in their place).
    RuleChoices choicesInForce() const;
    // The pair of entry block (from 0) of the different pane, its Difference
    // window, and the pane's context menu that offers it.
    std::optional<ComparedPair> differentPair(int block, QString* why = nullptr) const;
    void showDifference(int block);
    void refreshDifference(frmDifference* shown);
    // The context menu of a text pane; block is the entry it was asked for.
    void showPaneMenu(QPlainTextEdit* pane, int block, const QPoint& globalPos);
    // Copy Report and Save Report...: the latest run's report, when there is one.
    void copyReport();
    void saveReport();
    // The line under the Not Exist pane's count: the target's files that have
    // no namesake, of the latest run; hidden when there are none.
    void showOnlyInTarget();
    void listOnlyInTarget();

    // The ends of a run started by COMPARE.
    void runFinished();
    void runCancelled();
    void runFailed(const QString& reason);
    // Takes the run away and the window's keys back; the focus goes back
    // where it was.
    void endRun();

    // Every named output refreshed from display_.
    void showDisplay();
    void checkTarget();
    void endProcess();

    void fitCounts();
    void place(QWidget* control, double left, double top, double width, double height);
    void placeLine(QFrame* line, double x1, double x2, double y);

    Dialogs& dialogs_;
    // Esc clicks cmdAbout; off while a run lasts, when Esc belongs to the progress window.
    QShortcut* escape_ = nullptr;
    const std::string startDirectory_;
    const double dpi_;
    CompareState state_;
    DisplayTexts display_;
    QPointer<frmAbout> about_;
    QPointer<frmTarget> target_;
    ComparisonRun::Options runOptions_;
    // The run in progress, a child of the window.
    ComparisonRun* run_ = nullptr;
    // What the files of each different entry were when the run ended, to tell
    // a change since in its Difference window.
    std::vector<PairStamps> differentStamps_;
    QStringList differentLines_; // the Different pane's entries as last shown
    // The latest run's report, and the target's files without a namesake.
    std::optional<Report> report_;
    std::vector<std::string> onlyInTarget_;
    // The rules given at the start (the listing follows them), and those of
    // the COMPARE in progress and of the one shown.
    RuleChoices startChoices_;
    RuleChoices runChoices_;
    std::optional<RuleChoices> shownChoices_;
    QPointer<frmOptions> options_;
    bool listedByRules_ = true; // Selected Files is the listing under state_.selection

    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmdAbout = nullptr;
    QGroupBox* Frame1 = nullptr;
    PathLabel* lblDir1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblTotal = nullptr;
    QFrame* Line1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    PathLabel* lblDir2 = nullptr;
    QPushButton* cmdChange = nullptr;
    QGroupBox* Frame7 = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdCompare = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* Command4 = nullptr;
    QGroupBox* Frame4 = nullptr;
    EntryPane* txtFiles1 = nullptr;
    QFrame* Line2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* lblDifferent = nullptr;
    QPushButton* Command1 = nullptr;
    EntryPane* txtText1 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLabel* lblSame = nullptr;
    QPushButton* Command2 = nullptr;
    EntryPane* txtText2 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLabel* lblNotExist = nullptr;
    QPushButton* Command3 = nullptr;
    EntryPane* txtText3 = nullptr;
    QLabel* lblOnlyInTarget = nullptr;
    QLabel* lblOptions = nullptr;
    QLabel* lblRules = nullptr;
};

} // namespace twinlook
