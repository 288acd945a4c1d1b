// frmDifference: the Difference window of one entry of the different report.
// It reads the pair again on a worker thread and shows the finding in words and
// the lines at it, one above the other; the core decides what to show.
#pragma once

#include "core/difference.h"

#include <QWidget>

#include <memory>

class QKeyEvent;
class QLabel;
class QTextEdit;
class QTimer;

namespace twinlook {

struct DifferenceJob;

class frmDifference : public QWidget {
    Q_OBJECT

public:
    // Starts reading at once; the window deletes itself when closed.
    explicit frmDifference(ComparedPair pair, QWidget* parent = nullptr);
    ~frmDifference() override;

    // True once the reading has ended and its result is shown.
    bool isDone() const { return done_; }
    const Difference& difference() const { return difference_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // The result is shown.
    void shown();

private:
    void createControls();
    void startReading();
    void showProgress();
    void showDifference(const Difference& d);
    void showLines(const Difference& d);

    ComparedPair pair_;
    std::shared_ptr<DifferenceJob> job_;
    Difference difference_;
    bool done_ = false;

    QLabel* lblSource = nullptr;
    QLabel* lblTarget = nullptr;
    QLabel* lblFinding = nullptr;
    QLabel* lblChanged = nullptr;
    QTextEdit* txtLines = nullptr;
    QTimer* progress_ = nullptr;
};

// Opens a Difference window for the pair, beside the others already open.
frmDifference* openDifference(const ComparedPair& pair, QWidget* parent);

} // namespace twinlook
