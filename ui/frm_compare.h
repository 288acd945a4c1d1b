// frmCompare: the main window. It owns the compare state, shows the
// directories, the selection and the three result panes, and turns the user's
// clicks and keys into the core's operations.
#pragma once

#include "core/compare_state.h"
#include "core/file_services.h"
#include "core/file_stamp.h"
#include "core/report.h"
#include "ui/comparison_run.h"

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
class frmAbout;
class frmDifference;
class frmTarget;
struct ComparedPair;
class LineTips;
class PathLabel;
struct ResultPaneDesign;

class frmCompare : public QWidget {
    Q_OBJECT

public:
    // startDirectory is the working directory the window starts in.
    explicit frmCompare(Dialogs& dialogs, const std::string& startDirectory = currentDirectory(),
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
    void createResultPane(const ResultPaneDesign& design, QGroupBox*& frame, QLabel*& count,
                          QPushButton*& clear, QPlainTextEdit*& text,
                          void (frmCompare::*clearClick)());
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
    // The reasons of the Different pane\'s Cannot Read entries.
    LineTips* differentTips_ = nullptr;
    // What the files of each different entry were when the run ended, to tell
    // a change since in its Difference window.
    std::vector<PairStamps> differentStamps_;
    QStringList differentLines_; // the Different pane's entries as last shown
    // The latest run's report, and the target's files without a namesake.
    std::optional<Report> report_;
    std::vector<std::string> onlyInTarget_;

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
    QPlainTextEdit* txtFiles1 = nullptr;
    QFrame* Line2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* lblDifferent = nullptr;
    QPushButton* Command1 = nullptr;
    QPlainTextEdit* txtText1 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLabel* lblSame = nullptr;
    QPushButton* Command2 = nullptr;
    QPlainTextEdit* txtText2 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLabel* lblNotExist = nullptr;
    QPushButton* Command3 = nullptr;
    QPlainTextEdit* txtText3 = nullptr;
    QLabel* lblOnlyInTarget = nullptr;
};

} // namespace twinlook
