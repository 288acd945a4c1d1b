// A narrow bar beside the Difference window's list: the whole pair from top
// to bottom, each difference a mark where it lies, the part in sight framed;
// a click goes to the difference nearest to where it falls.
#pragma once

#include "ui/difference_rows.h"

#include <QWidget>

#include <memory>

namespace twinlook {

class DifferenceOverview : public QWidget {
    Q_OBJECT

public:
    explicit DifferenceOverview(QWidget* parent = nullptr);

    void setRows(std::shared_ptr<const DifferenceRows> rows);
    // The lines in sight, by the source's numbers: framed on the bar.
    void setInSight(std::int64_t first, std::int64_t last);

    // The difference (from 0) nearest to a point of the bar; -1 for none.
    int differenceAt(int y) const;
    // Where the mark of difference d lies, in the bar's pixels.
    QRect markOf(int d) const;

    QSize sizeHint() const override;

signals:
    void differenceClicked(int difference);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::int64_t lines() const;
    int yOf(std::int64_t line) const;

    std::shared_ptr<const DifferenceRows> rows_;
    std::int64_t firstInSight_ = 0;
    std::int64_t lastInSight_ = 0;
};

} // namespace twinlook
