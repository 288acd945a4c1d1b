// frmDifference: the Difference window of one entry of the different report.
// It reads the pair again on a worker thread: first the finding, said in
// words at the top, then the whole difference below it, one list of the
// lines the files share (unmarked), the source's (-) and the target's (+),
// with next and previous difference; the core decides what to show.
#pragma once

#include "core/difference/difference.h"
#include "core/difference/whole_difference.h"
#include "core/files/file_stamp.h"
#include "ui/difference_rows.h"

#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QThread;
class QTimer;

namespace twinlook {

struct DifferenceJob;
class DifferenceDelegate;
class DifferenceModel;
class DifferenceOverview;

class frmDifference : public QWidget {
    Q_OBJECT

public:
    // Starts reading at once; the window deletes itself when closed. seen:
    // what the run saw of the files, to tell a change since.
    explicit frmDifference(ComparedPair pair, std::optional<PairStamps> seen = std::nullopt,
                           QWidget* parent = nullptr);
    ~frmDifference() override;

    const ComparedPair& pair() const { return pair_; }
    // Reads pair, the same files' pair of a later run, and shows it; seen is
    // what its files were when that run ended.
    void readAgain(ComparedPair pair, std::optional<PairStamps> seen);

    // True once the reading has ended and everything is shown.
    bool isDone() const { return done_; }
    const Difference& difference() const { return difference_; }
    // The difference in sight (from 0), and how many there are.
    int currentDifference() const { return current_; }
    int differenceCount() const;
    // The workers of all Difference windows still reading: none once every
    // window that read is gone.
    static int readersRunning();

public slots:
    void nextDifference();
    void previousDifference();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Everything is shown.
    void shown();
    // F5: the user asks for the comparison to run again.
    void compareAgain();

private:
    void createControls();
    void createNavigation();
    void createCopy();
    void createFind();
    void findText(bool forward);
    bool findOnOtherPages(const QString& needle, bool forward);
    void goToLine();
    void copyLines(bool withNumbers);
    void showWholeLine();
    void startReading();
    void stopReading();
    void poll();
    void showFinding();
    void showWhole();
    // wrapped: why the step went round the ends, said with the position.
    void goTo(int difference, const QString& wrapped = {});
    void showPage(std::size_t first);
    void showPosition();
    void showInSight();
    void showLinesAs();
    void showInEncoding();
    RowEncodings encodingsShown() const;
    void showRules();

    ComparedPair pair_;
    std::shared_ptr<DifferenceJob> job_;
    QThread* worker_ = nullptr;
    Difference difference_;
    bool findingShown_ = false;
    bool done_ = false;
    int current_ = -1;          // of all the pair's differences, from 0
    std::size_t pageFirst_ = 0; // the difference the rows shown start with
    // The page's hunks, read again in another encoding when one is chosen.
    std::shared_ptr<const WholeDifference> page_;
    std::int64_t pageShownBefore_ = 0;
    QString wrapped_;

    QLabel* lblSource = nullptr;
    QLabel* lblTarget = nullptr;
    QLabel* lblFinding = nullptr;
    QLabel* lblChanged = nullptr;
    QLabel* lblRules = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblPosition = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QListView* lstLines = nullptr;
    QLineEdit* txtFind = nullptr;
    QLineEdit* txtGoTo = nullptr;
    QLabel* lblFind = nullptr;
    DifferenceModel* model_ = nullptr;
    DifferenceDelegate* delegate_ = nullptr;
    QCheckBox* chkSideBySide = nullptr;
    QCheckBox* chkWrap = nullptr;
    QComboBox* cboEncoding = nullptr;
    QHBoxLayout* viewBar_ = nullptr;
    DifferenceOverview* overview_ = nullptr;
    QTimer* progress_ = nullptr;
};

// What the files of each entry of the latest run's different report are now
// (just after the run), entry by entry.
std::vector<PairStamps> stampDifferentEntries(const CompareState& state);

// The readings of Difference windows' pairs still going on, closed windows'
// too (each ends within a block of its window's closing).
int differenceReadingsInFlight();

// Opens a Difference window for the pair, beside the others already open and
// never exactly on one of them; raises the one already open for it instead.
frmDifference* openDifference(const ComparedPair& pair, QWidget* parent,
                              std::optional<PairStamps> seen = std::nullopt);

} // namespace twinlook
