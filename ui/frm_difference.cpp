#include "ui/frm_difference.h"

#include "core/difference/character_columns.h"
#include "core/difference/whole_difference.h"
#include "core/files/file_services.h"
#include "core/report/progress_text.h"
#include "core/scan/line_reader.h"
#include "core/scan/run_control.h"
#include "ui/accessibility.h"
#include "ui/difference_delegate.h"
#include "ui/difference_line_layout.h"
#include "ui/difference_model.h"
#include "ui/difference_rows.h"
#include "ui/look.h"
#include "ui/placement.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <set>
#include <utility>

namespace twinlook {

// The reading of one pair, shared by the window and its worker thread, so that
// a window closed meanwhile leaves the worker something to finish with. The
// worker writes each result before it sets the flag that says it is there.
struct DifferenceJob : RunControl {
    DifferenceJob(ComparedPair p, std::optional<PairStamps> s) : pair(std::move(p)), seen(s) {}

    bool stopRequested() const override { return stop.load(std::memory_order_relaxed); }
    void bytesRead(std::uint64_t n) override { bytes.fetch_add(n, std::memory_order_relaxed); }

    const ComparedPair pair;
    const std::optional<PairStamps> seen;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> bytes{0};

    // The first finding, its column in characters and what changed since the run.
    Difference finding;
    std::optional<std::uint64_t> column;
    std::string changed;
    std::atomic<bool> findingReady{false};
    // Where every difference of the pair lies, and the rows of the first page
    // of them; none when there is nothing to align.
    ChangeIndex index;
    std::string indexNote; // what the reading of the index met, if anything
    std::shared_ptr<const DifferenceRows> rows;
    std::string count;
    bool moreHunks = false;
    std::atomic<bool> finished{false};
};

namespace {

constexpr int kProgressTickMs = 100;
constexpr std::size_t kContextLines = 2;
// The differences whose lines are held at a time: a page, read again from
// the files when the one to show lies on another; the index of them all
// stays (kMaxIndexedChanges at most).
constexpr std::size_t kPageChanges = 1000;
const QColor kChangedColour(192, 0, 0);

QLabel* createLabel(QWidget* window, const char* name, const QString& accessibleName) {
    auto* label = new QLabel(window);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    exposeReadout(label, accessibleName);
    return label;
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The column of the finding in characters, counted from 1: within the shown
// bytes, or, for a line cut before them, counted from the line's start, which
// is found from where the run's finding began (or the file's start).
std::optional<std::uint64_t> characterColumn(const ComparedPair& pair, const Difference& d,
                                             RunControl* control) {
    if (!d.offset || !d.source) {
        return std::nullopt;
    }
    const ShownLine& line = *d.source;
    const std::uint64_t offset = std::min(*d.offset, line.length);
    if (offset < line.excerptStart) {
        return std::nullopt;
    }
    const std::uint64_t inExcerpt =
        characterCount(std::string_view(line.excerpt)
                           .substr(0, static_cast<std::size_t>(offset - line.excerptStart)));
    if (!line.cutBefore()) {
        return inExcerpt + 1;
    }
    const bool fromRun = !d.changed() && !pair.start.lineOpen && pair.start.lines < d.found.lineNo;
    InputFile source(pair.workDir + pair.name);
    LineReader reader(source, kDefaultBlockSize, control, fromRun ? pair.start.sourceOffset : 0);
    for (std::int64_t n = fromRun ? pair.start.lines + 1 : 1; n < d.found.lineNo; ++n) {
        if (reader.atEnd()) {
            return std::nullopt;
        }
        reader.readLine();
    }
    if (reader.failed() || reader.stopped()) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> before =
        characterCount(source, reader.offset(), line.excerptStart);
    return before ? std::optional<std::uint64_t>(*before + inExcerpt + 1) : std::nullopt;
}

// The index's count: "3 differences", or, past its limit, "more than
// 500,000 differences (the most this window indexes)".
std::string changeCountInWords(const ChangeIndex& index) {
    WholeDifference counted;
    counted.hunkCount = index.changes.size();
    counted.moreHunks = index.more;
    std::string words = differenceCountInWords(counted);
    if (index.more) {
        words += " (the most this window indexes)";
    }
    return words;
}

bool canAlign(PairVerdict v) {
    return v == PairVerdict::Different || v == PairVerdict::LongSource ||
           v == PairVerdict::LongTarget;
}

// Read from the line of the run's finding, the first hunk has no lines before
// it; the finding's reading has them, the same on both sides.
void withLinesBefore(WholeDifference& whole, const Difference& finding) {
    if (whole.hunks.empty() || finding.context.empty()) {
        return;
    }
    Hunk& first = whole.hunks.front();
    const std::int64_t before = first.sourceBefore;
    if (first.targetBefore != before || finding.context.back().line.number != before ||
        first.before.size() >= finding.context.size()) {
        return;
    }
    first.before = finding.context;
}

// The worker's reading: the finding first, then the whole difference.
// The readings of pairs not finished yet, of all windows.
std::atomic<int> readingsInFlight{0};

void readPair(DifferenceJob& job) {
    struct InFlight {
        InFlight() { readingsInFlight.fetch_add(1); }
        ~InFlight() { readingsInFlight.fetch_sub(1); }
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;
    } const inFlight;
    const PairStamps now{stampOf(job.pair.workDir + job.pair.name),
                         stampOf(job.pair.targetDir + job.pair.name)};
    job.finding = findDifference(job.pair, &job);
    job.column = characterColumn(job.pair, job.finding, &job);
    std::string changed = changeInWords(job.finding);
    bool stale = job.finding.changed();
    if (job.seen) {
        const std::string stamps =
            stampChangeInWords(job.seen->source, now.source, job.seen->target, now.target);
        stale = stale || !stamps.empty();
        changed += (changed.empty() || stamps.empty() ? "" : " ") + stamps;
    }
    job.changed = changed;
    job.findingReady.store(true, std::memory_order_release);
    if (canAlign(job.finding.found.verdict)) {
        ComparedPair from = job.pair;
        if (stale) {
            from.start = {}; // where the run's finding began may have moved
        }
        job.index = indexChanges(from, &job);
        WholeDifference whole = readChangesPage(from, job.index, 0, kPageChanges, kContextLines);
        withLinesBefore(whole, job.finding);
        job.rows = std::make_shared<const DifferenceRows>(differenceRows(whole));
        job.count = changeCountInWords(job.index);
        job.moreHunks = job.index.more;
        // What the index's reading met: the files changed since, or a side
        // that can no longer be read.
        std::string note = job.index.changedSinceRun;
        if (job.index.scan.verdict == PairVerdict::CannotReadSource ||
            job.index.scan.verdict == PairVerdict::CannotReadTarget) {
            note = std::string("The ") +
                   (job.index.scan.verdict == PairVerdict::CannotReadSource ? "source" : "target") +
                   " could not be read to its end: " + job.index.scan.reason;
        }
        if (!note.empty() && job.changed.find(note) == std::string::npos) {
            job.indexNote = note;
        }
    } else if (job.finding.found.verdict == PairVerdict::Same) { // changed since the run
        job.rows = std::make_shared<const DifferenceRows>();
        job.count = differenceCountInWords(WholeDifference{});
    }
    job.finished.store(true, std::memory_order_release);
}

// The fixed font the lines and their escapes are drawn in. Where the
// system's fixed font is not one (a font folder without a monospace family,
// as Qt's offscreen platform may have on Windows), a monospace font that
// draws U+005C as a backslash is asked for by name.
QFont escapesFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                          QStringLiteral("Courier New"), QStringLiteral("Consolas")});
        font.setStyleHint(QFont::Monospace);
    }
    return font;
}

} // namespace

frmDifference::frmDifference(ComparedPair pair, std::optional<PairStamps> seen, QWidget* parent)
    : QWidget(parent, Qt::Window), pair_(std::move(pair)),
      job_(std::make_shared<DifferenceJob>(pair_, seen)) {
    exposeWindow(this, QAccessible::Window);
    setObjectName(QStringLiteral("frmDifference"));
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();

    setWindowTitle(tr("Difference: %1").arg(shownText(pair_.name)));
    const QFontMetrics metrics(lstLines->font());
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 110, metrics.lineSpacing() * 34);
    auto* again = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(again, &QShortcut::activated, this, &frmDifference::compareAgain);
    startReading();
}

void frmDifference::readAgain(ComparedPair pair, std::optional<PairStamps> seen) {
    job_->stop = true;
    delete std::exchange(progress_, nullptr);
    pair_ = std::move(pair);
    lblSource->setText(QStringLiteral("- ") + shownText(pair_.workDir + pair_.name));
    lblTarget->setText(QStringLiteral("+ ") + shownText(pair_.targetDir + pair_.name));
    job_ = std::make_shared<DifferenceJob>(pair_, seen);
    done_ = false;
    findingShown_ = false;
    current_ = -1;
    pageFirst_ = 0;
    startReading();
}

frmDifference::~frmDifference() {
    job_->stop = true; // a worker still reading ends within a block
}

int frmDifference::differenceCount() const {
    return done_ && job_->rows ? static_cast<int>(job_->index.changes.size()) : 0;
}

// Esc closes the window from any of its controls, none of which takes it.
void frmDifference::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmDifference::createControls() {
    lblSource = createLabel(this, "lblSource", tr("Source file"));
    lblTarget = createLabel(this, "lblTarget", tr("Target file"));
    lblSource->setText(QStringLiteral("- ") + shownText(pair_.workDir + pair_.name));
    lblTarget->setText(QStringLiteral("+ ") + shownText(pair_.targetDir + pair_.name));
    lblFinding = createLabel(this, "lblFinding", tr("Finding"));
    QFont bold = lblFinding->font();
    bold.setBold(true);
    lblFinding->setFont(bold);
    lblChanged = createLabel(this, "lblChanged", tr("Change since the run"));
    setColour(lblChanged, QPalette::WindowText, kChangedColour);
    lblChanged->hide();

    model_ = new DifferenceModel(this);
    lstLines = new QListView(this);
    lstLines->setObjectName(QStringLiteral("lstLines"));
    lstLines->setModel(model_);
    lstLines->setItemDelegate(new DifferenceDelegate(*model_, lstLines));
    lstLines->setUniformItemSizes(true); // rows are drawn only when in sight
    lstLines->setLayoutDirection(Qt::LeftToRight);
    lstLines->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstLines->setSelectionMode(QAbstractItemView::SingleSelection);
    lstLines->setFont(escapesFont());
    describe(lstLines, tr("Lines"));
    connect(lstLines->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& at) {
                const int row = at.row();
                if (row >= 0 && row < model_->rowCount()) {
                    const int difference =
                        model_->rows().rows[static_cast<std::size_t>(row)].difference;
                    const int shown = difference + static_cast<int>(pageFirst_);
                    if (difference >= 0 && shown != current_) {
                        current_ = shown;
                        showPosition();
                    }
                }
            });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSource);
    layout->addWidget(lblTarget);
    layout->addWidget(lblFinding);
    layout->addWidget(lblChanged);
    createNavigation();
    layout->addWidget(lstLines, 1);
}

void frmDifference::createNavigation() {
    lblCount = createLabel(this, "lblCount", tr("Differences"));
    lblPosition = createLabel(this, "lblPosition", tr("Current difference"));
    lblCount->setWordWrap(false);
    lblPosition->setWordWrap(false);
    cmdPrevious = new QPushButton(tr("&Previous"), this);
    cmdPrevious->setObjectName(QStringLiteral("cmdPrevious"));
    cmdPrevious->setToolTip(tr("Previous difference (Shift+F7)"));
    describe(cmdPrevious, tr("Previous difference"));
    cmdNext = new QPushButton(tr("&Next"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setToolTip(tr("Next difference (F7)"));
    describe(cmdNext, tr("Next difference"));
    cmdPrevious->setEnabled(false);
    cmdNext->setEnabled(false);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmDifference::previousDifference);
    connect(cmdNext, &QPushButton::clicked, this, &frmDifference::nextDifference);
    auto* next = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(next, &QShortcut::activated, this, &frmDifference::nextDifference);
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7), this);
    connect(previous, &QShortcut::activated, this, &frmDifference::previousDifference);

    auto* bar = new QHBoxLayout;
    bar->addWidget(lblCount);
    bar->addSpacing(24);
    bar->addWidget(lblPosition);
    bar->addStretch(1);
    bar->addWidget(cmdPrevious);
    bar->addWidget(cmdNext);
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

void frmDifference::startReading() {
    progress_ = new QTimer(this);
    progress_->setInterval(kProgressTickMs);
    connect(progress_, &QTimer::timeout, this, &frmDifference::poll);
    poll();
    progress_->start();

    const std::shared_ptr<DifferenceJob> job = job_;
    QThread* worker = QThread::create([job] { readPair(*job); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, &frmDifference::poll);
    worker->start();
}

void frmDifference::poll() {
    if (done_) {
        return;
    }
    if (!findingShown_ && job_->findingReady.load(std::memory_order_acquire)) {
        showFinding();
    }
    if (job_->finished.load(std::memory_order_acquire)) {
        showWhole();
        return;
    }
    const QString read = tr("Reading\u2026 %1 read").arg(fromUtf8(byteCount(job_->bytes.load())));
    setLabelText(findingShown_ ? lblCount : lblFinding, read);
}

void frmDifference::showFinding() {
    findingShown_ = true;
    difference_ = job_->finding;
    setLabelText(lblFinding, fromUtf8(findingInWords(difference_, job_->column)));
    setLabelText(lblChanged, fromUtf8(job_->changed));
    lblChanged->setVisible(!job_->changed.empty());
}

void frmDifference::showWhole() {
    progress_->stop();
    done_ = true;
    if (job_->rows) {
        pageFirst_ = 0;
        model_->setRows(job_->rows);
        setLabelText(lblCount, fromUtf8(job_->count));
        if (!job_->indexNote.empty()) {
            const QString shown = lblChanged->text();
            setLabelText(lblChanged, (shown.isEmpty() ? QString() : shown + QLatin1Char(' ')) +
                                         fromUtf8(job_->indexNote));
            lblChanged->show();
        }
    } else {
        setLabelText(lblCount, QString());
    }
    if (differenceCount() > 0) {
        goTo(0);
    } else {
        showPosition();
    }
    emit shown();
}

void frmDifference::nextDifference() {
    if (current_ + 1 < differenceCount()) {
        goTo(current_ + 1);
    }
}

void frmDifference::previousDifference() {
    if (current_ > 0) {
        goTo(current_ - 1);
    }
}

// The page of differences from first on, read again from the files.
void frmDifference::showPage(std::size_t first) {
    WholeDifference whole = readChangesPage(pair_, job_->index, first, kPageChanges, kContextLines);
    if (first == 0) {
        withLinesBefore(whole, job_->finding);
    }
    const Change* before = first > 0 ? &job_->index.changes[first - 1] : nullptr;
    const std::int64_t shownBefore =
        before != nullptr ? before->sourceBefore + before->sourceCount : 0;
    pageFirst_ = first;
    model_->setRows(std::make_shared<const DifferenceRows>(differenceRows(whole, shownBefore)));
    if (whole.verdict == PairVerdict::CannotReadSource ||
        whole.verdict == PairVerdict::CannotReadTarget) {
        setLabelText(lblChanged,
                     tr("The lines could not be read again: %1").arg(fromUtf8(whole.reason)));
        lblChanged->show();
    }
}

void frmDifference::goTo(int difference) {
    const auto wanted = static_cast<std::size_t>(difference);
    if (wanted < pageFirst_ || wanted >= pageFirst_ + model_->rows().firstRows.size()) {
        showPage(wanted / kPageChanges * kPageChanges);
    }
    const std::size_t local = wanted - pageFirst_;
    if (local >= model_->rows().firstRows.size()) {
        return; // the files could no longer give it
    }
    current_ = difference;
    const int row = model_->rows().firstRows[local];
    // The lines before it in sight too, as far as they are its context.
    lstLines->scrollTo(model_->index(std::max(0, row - static_cast<int>(kContextLines) - 1)),
                       QAbstractItemView::PositionAtTop);
    lstLines->setCurrentIndex(model_->index(row));
    showPosition();
}

void frmDifference::showPosition() {
    const int count = differenceCount();
    cmdPrevious->setEnabled(current_ > 0);
    cmdNext->setEnabled(current_ >= 0 && current_ + 1 < count);
    QString position;
    if (current_ >= 0 && count > 0) {
        position = job_->moreHunks
                       ? tr("difference %1 of the first %2")
                             .arg(fromUtf8(groupedNumber(static_cast<std::uint64_t>(current_) + 1)),
                                  fromUtf8(groupedNumber(static_cast<std::uint64_t>(count))))
                       : tr("difference %1 of %2")
                             .arg(fromUtf8(groupedNumber(static_cast<std::uint64_t>(current_) + 1)),
                                  fromUtf8(groupedNumber(static_cast<std::uint64_t>(count))));
        const std::size_t local = static_cast<std::size_t>(current_) - pageFirst_;
        const DifferenceRow& first =
            model_->rows().rows[static_cast<std::size_t>(model_->rows().firstRows.at(local))];
        const QString where = first.kind == DifferenceRow::Kind::Removed
                                  ? tr("at line %1 of the source").arg(first.sourceNumber)
                                  : tr("at line %1 of the target").arg(first.targetNumber);
        lstLines->setAccessibleDescription(tr("%1; %2, %3").arg(lblCount->text(), position, where));
    } else {
        lstLines->setAccessibleDescription(lblCount->text());
    }
    setLabelText(lblPosition, position);
}

namespace {

bool samePair(const ComparedPair& a, const ComparedPair& b) {
    return a.workDir == b.workDir && a.targetDir == b.targetDir && a.name == b.name &&
           a.finding == b.finding;
}

const char* const kStepProperty = "twinlookPlacementStep";

// The first step of the cascade that no open window stands on.
int freeStep(const QList<frmDifference*>& open) {
    std::set<int> taken;
    for (const frmDifference* window : open) {
        if (window->isVisible()) {
            taken.insert(window->property(kStepProperty).toInt());
        }
    }
    int step = 0;
    while (taken.count(step) != 0) {
        ++step;
    }
    return step;
}

} // namespace

int differenceReadingsInFlight() {
    return readingsInFlight.load();
}

std::vector<PairStamps> stampDifferentEntries(const CompareState& state) {
    std::vector<PairStamps> stamps;
    while (const std::optional<ComparedPair> pair = differentEntry(state, stamps.size())) {
        stamps.push_back(
            {stampOf(pair->workDir + pair->name), stampOf(pair->targetDir + pair->name)});
    }
    return stamps;
}

frmDifference* openDifference(const ComparedPair& pair, QWidget* parent,
                              std::optional<PairStamps> seen) {
    if (parent != nullptr) {
        const QList<frmDifference*> open =
            parent->findChildren<frmDifference*>(Qt::FindDirectChildrenOnly);
        for (frmDifference* window : open) {
            if (window->isVisible() && samePair(window->pair(), pair)) {
                if (window->isMinimized()) {
                    window->showNormal();
                }
                window->raise();
                window->activateWindow();
                return window;
            }
        }
        const int free = freeStep(open);
        auto* window = new frmDifference(pair, seen, parent);
        window->setProperty(kStepProperty, free);
        // Beside the main window, below or above it where the screen has the
        // room, so that its panes stay in sight; each one a step further down
        // and right than the ones open, none on another.
        constexpr int kStep = 24;
        const QPoint step(kStep * (free % 8) + kStep / 2 * (free / 8), kStep * (free % 8));
        centreWhenShown(window, [parent, window, step] {
            const QRect main = parent->frameGeometry();
            const QRect screen = parent->screen()->availableGeometry();
            const int height = window->frameGeometry().height();
            QRect area = main;
            if (screen.bottom() - main.bottom() >= height + step.y()) {
                area = QRect(main.left(), main.bottom() + 1, main.width(), height);
            } else if (main.top() - screen.top() >= height + step.y()) {
                area = QRect(main.left(), main.top() - height - step.y(), main.width(), height);
            }
            return area.translated(step);
        });
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }
    auto* window = new frmDifference(pair, seen, nullptr);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace twinlook
