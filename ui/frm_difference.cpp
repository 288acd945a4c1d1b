#include "ui/frm_difference.h"

#include "core/difference/character_columns.h"
#include "core/difference/encoding.h"
#include "core/difference/whole_difference.h"
#include "core/files/file_services.h"
#include "core/report/progress_text.h"
#include "core/rules/line_rules.h"
#include "core/scan/line_reader.h"
#include "core/scan/run_control.h"
#include "ui/accessibility.h"
#include "ui/difference_delegate.h"
#include "ui/difference_line_layout.h"
#include "ui/difference_model.h"
#include "ui/difference_overview.h"
#include "ui/difference_rows.h"
#include "ui/look.h"
#include "ui/placement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <QVBoxLayout>
#include <algorithm>

#include <algorithm>
#include <atomic>
#include <limits>
#include <set>
#include <utility>

namespace twinlook {

// The reading of one pair, shared by the window and its worker thread, so that
// a window closed meanwhile leaves the worker something to finish with. The
// worker writes each result before it sets the flag that says it is there.
struct DifferenceJob : RunControl {
    DifferenceJob(ComparedPair p, std::optional<PairStamps> s) : pair(std::move(p)), seen(s) {}

    // Relaxed order is enough here and for the byte count, as neither tells the other thread that
    // some result is ready to read.
    bool stopRequested() const override { return stop.load(std::memory_order_relaxed); }
    void bytesRead(std::uint64_t n) override { bytes.fetch_add(n, std::memory_order_relaxed); }

    // Constant, so both threads may read it without a lock.
    const ComparedPair pair;
    const std::optional<PairStamps> seen;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> bytes{0};

    // The first finding, its column in characters and what changed since the run.
    Difference finding;
    std::optional<std::uint64_t> column;
    std::optional<std::uint64_t> utf8Column; // counted as UTF-8, whatever was found
    std::string changed;
    std::atomic<bool> findingReady{false};
    // Where every difference of the pair lies, and the rows of the first page
    // of them; none when there is nothing to align.
    ChangeIndex index;
    std::string indexNote; // what the reading of the index met, if anything
    std::shared_ptr<const DifferenceRows> rows;
    std::string count;
    // What the rows were made of, and the encodings found for each side.
    std::shared_ptr<const WholeDifference> whole;
    RowEncodings encodings;
    // The finding in words again, from the whole difference where it says
    // more (a block only one side has); empty: the finding's words stand.
    std::string heading;
    bool moreHunks = false;
    // Guards rows, count and moreHunks in the same way. It is set even when rows stays null, or
    // the window would go on polling.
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
    // Selectable by the mouse for a copy, but no stop of the keyboard focus:
    // a screen reader reads them as text.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFocusPolicy(Qt::NoFocus);
    exposeReadout(label, accessibleName);
    return label;
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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

// The column in characters of a finding in a line of a legacy encoding: the
// characters, as decoded, before the one that holds the first differing byte;
// none for a line cut before it (where its characters start is not known).
std::optional<std::uint64_t> legacyColumn(const Difference& d, const std::string& encoding) {
    if (!d.offset || !d.source || d.source->cutBefore()) {
        return std::nullopt;
    }
    const std::uint64_t offset = std::min(*d.offset, d.source->length);
    std::uint64_t column = 1;
    for (const DecodedCharacter& c :
         decodeCharacters(d.source->excerpt, encoding, d.source->start + d.source->excerptStart)) {
        if (c.hidden) {
            continue; // the rest of a line end, shown as nothing
        }
        if (offset < c.offset + c.length) {
            return column;
        }
        ++column;
    }
    return column + (offset - d.source->excerpt.size());
}

// The workers of every window that are still reading (for the tests).
std::atomic<int> workersReading{0};

// The toggles' last choice, for the windows opened later in this run of the
// program.
bool sideBySideChosen = false;
bool wrapChosen = false;

// A hunk of lines only one side has, in words: "200 lines only in the target,
// from line 401"; empty for a hunk that changes lines.
std::string blockInWords(const Hunk& h) {
    const bool added = h.sourceCount == 0 && h.targetCount > 0;
    const bool removed = h.targetCount == 0 && h.sourceCount > 0;
    if (!added && !removed) {
        return {};
    }
    const std::int64_t count = added ? h.targetCount : h.sourceCount;
    const std::int64_t from = (added ? h.targetBefore : h.sourceBefore) + 1;
    const std::string side = added ? "target" : "source";
    if (count == 1) {
        return "Line " + groupedNumber(static_cast<std::uint64_t>(from)) + " is only in the " +
               side;
    }
    return groupedNumber(static_cast<std::uint64_t>(count)) + " lines only in the " + side +
           ", from line " + groupedNumber(static_cast<std::uint64_t>(from));
}

// The worker's reading: the finding first, then the whole difference, both
// from the same place, so that the heading and the list tell the same.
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
    std::string stamps;
    if (job.seen) {
        stamps = stampChangeInWords(job.seen->source, now.source, job.seen->target, now.target);
    }
    ComparedPair from = job.pair;
    if (!stamps.empty()) {
        from.start = {}; // where the run's finding began may have moved
    }
    job.finding = findDifference(from, &job);
    {
        const InputFile source(job.pair.workDir + job.pair.name);
        const InputFile target(job.pair.targetDir + job.pair.name);
        job.encodings.source = source.isOpen() ? detectEncoding(source) : "UTF-8";
        job.encodings.target = target.isOpen() ? detectEncoding(target) : "UTF-8";
    }
    job.utf8Column = characterColumn(from, job.finding, &job);
    job.column = isUtf8(job.encodings.source) ? job.utf8Column
                                              : legacyColumn(job.finding, job.encodings.source);
    std::string changed = changeInWords(job.finding);
    if (job.finding.changed()) {
        from.start = {};
    }
    changed += (changed.empty() || stamps.empty() ? "" : " ") + stamps;
    job.changed = changed;
    job.findingReady.store(true, std::memory_order_release);
    if (canAlign(job.finding.found.verdict)) {
        job.index = indexChanges(from, &job);
        WholeDifference whole = readChangesPage(from, job.index, 0, kPageChanges, kContextLines);
        withLinesBefore(whole, job.finding);
        if (job.finding.found.verdict == PairVerdict::Different && !whole.hunks.empty()) {
            job.heading = blockInWords(whole.hunks.front());
        }
        job.rows = std::make_shared<const DifferenceRows>(differenceRows(whole, 0, job.encodings));
        job.count = changeCountInWords(job.index);
        job.moreHunks = job.index.more;
        job.whole = std::make_shared<const WholeDifference>(std::move(whole));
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
    // QFontInfo describes the font the system really found, while QFont would only repeat what was
    // asked for.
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
    // A window without a parent may still stand when the program ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &frmDifference::stopReading);
    startReading();
}

void frmDifference::readAgain(ComparedPair pair, std::optional<PairStamps> seen) {
    stopReading();
    delete std::exchange(progress_, nullptr);
    pair_ = std::move(pair);
    lblSource->setText(QStringLiteral("- ") + shownText(pair_.workDir + pair_.name));
    lblTarget->setText(QStringLiteral("+ ") + shownText(pair_.targetDir + pair_.name));
    showRules();
    job_ = std::make_shared<DifferenceJob>(pair_, seen);
    done_ = false;
    findingShown_ = false;
    current_ = -1;
    pageFirst_ = 0;
    startReading();
}

frmDifference::~frmDifference() {
    stopReading();
}

// A worker still reading ends within a block; it is waited for, so that no
// reading outlives its window, nor the program.
void frmDifference::stopReading() {
    job_->stop = true;
    if (worker_ != nullptr) {
        worker_->wait();
        delete std::exchange(worker_, nullptr);
    }
}

int frmDifference::readersRunning() {
    return workersReading.load();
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
    lblRules = createLabel(this, "lblRules", tr("Rules in force"));
    lblRules->setTextFormat(Qt::PlainText);
    setColour(lblRules, QPalette::WindowText, QColor(255, 0, 0));
    showRules();

    model_ = new DifferenceModel(this);
    lstLines = new QListView(this);
    lstLines->setObjectName(QStringLiteral("lstLines"));
    lstLines->setModel(model_);
    delegate_ = new DifferenceDelegate(*model_, lstLines);
    lstLines->setItemDelegate(delegate_);
    lstLines->viewport()->installEventFilter(this);
    lstLines->setUniformItemSizes(true); // rows are drawn only when in sight
    lstLines->setLayoutDirection(Qt::LeftToRight);
    lstLines->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstLines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstLines->setFont(escapesFont());
    describe(lstLines, tr("Lines"));
    connect(lstLines->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& at) {
                const int row = model_->rowOf(at);
                if (row >= 0) {
                    const int difference =
                        model_->rows().rows[static_cast<std::size_t>(row)].difference;
                    const int shown = difference + static_cast<int>(pageFirst_);
                    if (difference >= 0 && shown != current_) {
                        current_ = shown;
                        wrapped_.clear();
                        showPosition();
                    }
                }
            });

    createCopy();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSource);
    layout->addWidget(lblTarget);
    layout->addWidget(lblFinding);
    layout->addWidget(lblChanged);
    layout->addWidget(lblRules);
    createNavigation();
    overview_ = new DifferenceOverview(this);
    connect(overview_, &DifferenceOverview::differenceClicked, this,
            [this](int difference) { goTo(difference); });
    connect(lstLines->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &frmDifference::showInSight);
    auto* lines = new QHBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(lstLines, 1);
    lines->addWidget(overview_);
    layout->addLayout(lines, 1);
    createFind();
    layout->addLayout(viewBar_);
    showLinesAs();
}

// Below the list, as editors have it: a find field (Ctrl+F; Enter and F3 for
// the next hit, Shift+F3 for the one before) and a go-to-line field (Ctrl+G).
void frmDifference::createFind() {
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(tr("text in the lines"));
    describe(txtFind, tr("Find"), tr("Enter or F3: next; Shift+F3: previous"));
    auto* findCaption = new QLabel(tr("F&ind:"), this);
    findCaption->setBuddy(txtFind);
    txtGoTo = new QLineEdit(this);
    txtGoTo->setObjectName(QStringLiteral("txtGoTo"));
    txtGoTo->setPlaceholderText(tr("120, -120 or +120"));
    describe(txtGoTo, tr("Go to line"),
             tr("A line number: of the source or the target; -120 the source's, +120 the "
                "target's"));
    const QFontMetrics metrics(txtGoTo->font());
    txtGoTo->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("+120,000,000")) * 2);
    auto* goCaption = new QLabel(tr("&Go to line:"), this);
    goCaption->setBuddy(txtGoTo);
    lblFind = createLabel(this, "lblFind", tr("Search result"));
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { findText(true); });
    connect(txtGoTo, &QLineEdit::returnPressed, this, &frmDifference::goToLine);
    const auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* key = new QShortcut(keys, this);
        connect(key, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Find, [this] {
        txtFind->setFocus();
        txtFind->selectAll();
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
        txtGoTo->setFocus();
        txtGoTo->selectAll();
    });
    shortcut(QKeySequence(Qt::Key_F3), [this] { findText(true); });
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findText(false); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(findCaption);
    bar->addWidget(txtFind, 2);
    bar->addSpacing(12);
    bar->addWidget(goCaption);
    bar->addWidget(txtGoTo, 1);
    bar->addSpacing(12);
    bar->addWidget(lblFind, 2);
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

namespace {

// The part of a row a search looks in: its text before its line end.
int searchedLength(const DifferenceRow& row) {
    return row.lineEnds.empty() ? static_cast<int>(row.text.size()) : row.lineEnds.front().start;
}

} // namespace

// The next (or the one before) of the lines shown that holds the text, case
// ignored, from the hit or row the list stands on; past the end, from the
// start again, and the status says so.
void frmDifference::findText(bool forward) {
    const QString needle = txtFind->text();
    const std::vector<DifferenceRow>& rows = model_->rows().rows;
    const int n = static_cast<int>(rows.size());
    if (needle.isEmpty() || n == 0) {
        setLabelText(lblFind, QString());
        return;
    }
    // Hits after (or before) the place the list stands on: the hit in sight,
    // or the start of its current row.
    const QModelIndex current = lstLines->currentIndex();
    int row = forward ? 0 : n - 1;
    int from = forward ? -1 : std::numeric_limits<int>::max();
    if (current.isValid()) {
        row = model_->rowOf(current);
        from = model_->foundRow() == row ? model_->foundSpan().start : (forward ? -1 : 0);
    }
    // With several pages of differences, the pages after this one (before
    // it, going back) are searched before this page's start (its end).
    const std::size_t pages =
        (job_->index.changes.size() + kPageChanges - 1) / std::max<std::size_t>(kPageChanges, 1);
    bool wrapped = false;
    for (int visit = 0; visit <= n; ++visit) {
        int r = forward ? row + visit : row - visit;
        if (r >= n || r < 0) {
            if (!wrapped && pages > 1 && findOnOtherPages(needle, forward)) {
                return;
            }
            wrapped = true;
            r = (r % n + n) % n;
        }
        const DifferenceRow& line = rows[static_cast<std::size_t>(r)];
        if (!line.isLine()) {
            continue;
        }
        const QString text = line.text.left(searchedLength(line));
        qsizetype at = -1;
        if (forward) {
            at = text.indexOf(needle, visit == 0 ? from + 1 : 0, Qt::CaseInsensitive);
        } else if (visit > 0 || from > 0) {
            const qsizetype start =
                visit == 0 && from != std::numeric_limits<int>::max() ? from - 1 : -1;
            at = text.lastIndexOf(needle, start, Qt::CaseInsensitive);
        }
        if (at >= 0) {
            model_->setFound(r, {static_cast<int>(at), static_cast<int>(needle.size())});
            lstLines->scrollTo(model_->indexOfRow(r));
            lstLines->setCurrentIndex(model_->indexOfRow(r));
            setLabelText(lblFind, !wrapped  ? QString()
                                  : forward ? tr("past the last line, on from the first")
                                            : tr("before the first line, back from the last"));
            return;
        }
    }
    model_->setFound(-1, {});
    setLabelText(lblFind, tr("not in the lines shown"));
}

// The first hit (the last, going back) of needle on the pages of
// differences after the one shown (before it), round to it; read again from
// the files, page by page. False when none holds it.
bool frmDifference::findOnOtherPages(const QString& needle, bool forward) {
    const std::size_t pages = (job_->index.changes.size() + kPageChanges - 1) / kPageChanges;
    const std::size_t shown = pageFirst_ / kPageChanges;
    for (std::size_t step = 1; step < pages; ++step) {
        const std::size_t page = forward ? (shown + step) % pages : (shown + pages - step) % pages;
        const std::size_t first = page * kPageChanges;
        WholeDifference whole =
            readChangesPage(pair_, job_->index, first, kPageChanges, kContextLines);
        if (first == 0) {
            withLinesBefore(whole, job_->finding);
        }
        const Change* before = first > 0 ? &job_->index.changes[first - 1] : nullptr;
        const DifferenceRows rows = differenceRows(
            whole, before != nullptr ? before->sourceBefore + before->sourceCount : 0,
            encodingsShown());
        const int n = static_cast<int>(rows.rows.size());
        for (int visit = 0; visit < n; ++visit) {
            const int r = forward ? visit : n - 1 - visit;
            const DifferenceRow& line = rows.rows[static_cast<std::size_t>(r)];
            if (!line.isLine()) {
                continue;
            }
            const QString text = line.text.left(searchedLength(line));
            const qsizetype at = forward ? text.indexOf(needle, 0, Qt::CaseInsensitive)
                                         : text.lastIndexOf(needle, -1, Qt::CaseInsensitive);
            if (at >= 0) {
                showPage(first);
                model_->setFound(r, {static_cast<int>(at), static_cast<int>(needle.size())});
                lstLines->scrollTo(model_->indexOfRow(r));
                lstLines->setCurrentIndex(model_->indexOfRow(r));
                const bool round = forward ? page < shown : page > shown;
                setLabelText(lblFind, !round    ? QString()
                                      : forward ? tr("past the last line, on from the first")
                                                : tr("before the first line, back from the last"));
                return true;
            }
        }
    }
    return false;
}

// Ctrl+G: the row of a line by its number, the source's or the target's; a
// line among the lines the same that are not shown goes to their gap row.
void frmDifference::goToLine() {
    QString typed = txtGoTo->text().trimmed().remove(QLatin1Char(','));
    bool source = true;
    bool target = true;
    if (typed.startsWith(QLatin1Char('-'))) {
        target = false;
        typed.remove(0, 1);
    } else if (typed.startsWith(QLatin1Char('+'))) {
        source = false;
        typed.remove(0, 1);
    }
    bool ok = false;
    const qlonglong number = typed.toLongLong(&ok);
    if (!ok || number < 1) {
        setLabelText(lblFind, tr("a line number, as 120, -120 (the source's) or +120 (the "
                                 "target's)"));
        return;
    }
    // The page of differences that holds the line, or the one after it,
    // when it is not the page shown.
    const std::vector<Change>& changes = job_->index.changes;
    const auto reaches = [&](const Change& c) {
        const auto last = static_cast<qlonglong>(kContextLines);
        return (source && c.sourceBefore + c.sourceCount + last >= number) ||
               (target && c.targetBefore + c.targetCount + last >= number);
    };
    const auto holding = std::find_if(changes.begin(), changes.end(), reaches);
    if (holding != changes.end()) {
        const std::size_t page =
            static_cast<std::size_t>(holding - changes.begin()) / kPageChanges * kPageChanges;
        if (page != pageFirst_) {
            showPage(page);
        }
    }
    const std::vector<DifferenceRow>& rows = model_->rows().rows;
    const auto numberOn = [](const DifferenceRow& row, bool ofSource) {
        return ofSource ? row.sourceNumber : row.targetNumber;
    };
    int found = -1;
    for (std::size_t i = 0; i < rows.size() && found < 0; ++i) {
        if ((source && rows[i].sourceNumber == number) ||
            (target && rows[i].targetNumber == number)) {
            found = static_cast<int>(i);
        }
    }
    // A gap row stands for the lines between the line rows around it.
    for (std::size_t i = 0; i < rows.size() && found < 0; ++i) {
        if (rows[i].kind != DifferenceRow::Kind::Gap) {
            continue;
        }
        for (const bool side : {true, false}) {
            if ((side && !source) || (!side && !target)) {
                continue;
            }
            std::int64_t before = 0;
            for (std::size_t j = i; j-- > 0;) {
                if (rows[j].isLine() && numberOn(rows[j], side) > 0) {
                    before = numberOn(rows[j], side);
                    break;
                }
            }
            std::int64_t after = std::numeric_limits<std::int64_t>::max();
            for (std::size_t j = i + 1; j < rows.size(); ++j) {
                if (rows[j].isLine() && numberOn(rows[j], side) > 0) {
                    after = numberOn(rows[j], side);
                    break;
                }
            }
            if (number > before && number < after) {
                found = static_cast<int>(i);
            }
        }
    }
    if (found < 0) {
        setLabelText(lblFind, tr("line %1 is not among the lines shown").arg(number));
        return;
    }
    lstLines->scrollTo(model_->indexOfRow(found), QAbstractItemView::PositionAtCenter);
    lstLines->setCurrentIndex(model_->indexOfRow(found));
    lstLines->setFocus();
    setLabelText(lblFind, rows[static_cast<std::size_t>(found)].kind == DifferenceRow::Kind::Gap
                              ? tr("line %1 is one of the lines the same, not shown").arg(number)
                              : QString());
}

// Ctrl+C and the list's context menu copy the selected lines' own text;
// "Copy with line numbers" adds their numbers and marks.
void frmDifference::createCopy() {
    auto* copy = new QAction(tr("&Copy"), lstLines);
    copy->setObjectName(QStringLiteral("copyLines"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] { copyLines(false); });
    auto* numbered = new QAction(tr("Copy with &line numbers"), lstLines);
    numbered->setObjectName(QStringLiteral("copyNumberedLines"));
    connect(numbered, &QAction::triggered, this, [this] { copyLines(true); });
    auto* whole = new QAction(tr("Show &Whole Line"), lstLines);
    whole->setObjectName(QStringLiteral("showWholeLine"));
    connect(whole, &QAction::triggered, this, [this] { showWholeLine(); });
    lstLines->addAction(copy);
    lstLines->addAction(numbered);
    lstLines->addAction(whole);
    lstLines->setContextMenuPolicy(Qt::ActionsContextMenu);
}

namespace {

// text in lines of columns characters at most, none parted from its other
// half of a surrogate pair: a long line read whole lays out at once, as
// rows of a readable width (as the tooltip shows one).
QString inLinesOf(const QString& text, qsizetype columns) {
    QString out;
    out.reserve(text.size() + text.size() / columns + 1);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype n = std::min(columns, text.size() - at);
        if (at + n < text.size() && text.at(at + n).isLowSurrogate()) {
            --n;
        }
        if (!out.isEmpty()) {
            out += QLatin1Char('\n');
        }
        out += QStringView(text).mid(at, n);
        at += n;
    }
    return out;
}

} // namespace

// The line the list stands on, read again from its file up to
// kWholeLineBytes, in a window of its own with its length: a row keeps only
// kHunkLineBytes of a line. Side by side, the half that is cut, else the
// source's.
void frmDifference::showWholeLine() {
    const QModelIndex at = lstLines->currentIndex();
    if (!at.isValid() || !job_) {
        return;
    }
    const DifferenceRows& all = model_->rows();
    int chosen = -1;
    for (const int r : model_->rowsOf(at)) {
        const DifferenceRow& row = all.rows[static_cast<std::size_t>(r)];
        if (row.isLine() &&
            (chosen < 0 || (row.isCut() && !all.rows[static_cast<std::size_t>(chosen)].isCut()))) {
            chosen = r;
        }
    }
    if (chosen < 0) {
        return;
    }
    const DifferenceRow row = all.rows[static_cast<std::size_t>(chosen)];
    const bool inTarget = row.kind == DifferenceRow::Kind::Added;
    const std::int64_t number = inTarget ? row.targetNumber : row.sourceNumber;
    const RowEncodings encodings = encodingsShown();
    const auto n = [](std::uint64_t v) { return fromUtf8(groupedNumber(v)); };
    const QString side = (inTarget ? tr("Target line %1") : tr("Source line %1"))
                             .arg(n(static_cast<std::uint64_t>(number)));
    const InputFile file((inTarget ? job_->pair.targetDir : job_->pair.workDir) + job_->pair.name);
    QString heading;
    QString text;
    if (!file.isOpen()) {
        heading = tr("%1 cannot be read now").arg(side);
    } else {
        const LineSpan span{row.start, row.length, LineEnd::None};
        const std::uint64_t wanted = std::min(row.length, kWholeLineBytes);
        const ShownLine line = excerptOf(file, span, number, 0, 0, wanted);
        const DifferenceRow read = lineAsRow(line, inTarget ? encodings.target : encodings.source);
        text = rowShownText(read);
        if (line.excerpt.size() < wanted) {
            // The file is shorter than when it was read: changed since.
            heading = tr("%1: %2 bytes when read; only %3 of them are there now")
                          .arg(side, n(row.length), n(line.excerpt.size()));
        } else if (read.isCut()) {
            heading = tr("%1: %2 bytes; the first %3 shown (the most read of one line)")
                          .arg(side, n(row.length), n(line.excerpt.size()));
        } else {
            heading =
                tr("%1: %2 characters, %3 bytes")
                    .arg(side, n(static_cast<std::uint64_t>(rowOwnText(read).toUcs4().size())),
                         n(row.length));
        }
    }
    auto* view = new QDialog(this);
    view->setObjectName(QStringLiteral("dlgWholeLine"));
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(tr("Whole Line: %1").arg(side));
    auto* label = new QLabel(heading, view);
    label->setObjectName(QStringLiteral("lblWholeLine"));
    auto* lines = new QPlainTextEdit(view);
    lines->setObjectName(QStringLiteral("txtWholeLine"));
    lines->setReadOnly(true);
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines->setFont(lstLines->font());
    constexpr qsizetype kColumns = 100;
    lines->setPlainText(inLinesOf(text, kColumns));
    describe(lines, side, heading);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, view);
    connect(buttons, &QDialogButtonBox::rejected, view, &QDialog::reject);
    auto* box = new QVBoxLayout(view);
    box->addWidget(label);
    box->addWidget(lines, 1);
    box->addWidget(buttons);
    // Wide enough for a row of kColumns beside the scroll bar, no wider: the
    // screen's edges still bound it (centreWhenShown).
    const QFontMetrics metrics(lines->font());
    const QMargins margins = box->contentsMargins();
    const int textWidth = metrics.horizontalAdvance(QString(kColumns + 1, QLatin1Char('0'))) +
                          2 * static_cast<int>(lines->document()->documentMargin()) +
                          2 * lines->frameWidth() +
                          lines->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    view->resize(textWidth + margins.left() + margins.right(), metrics.lineSpacing() * 24);
    centreWhenShown(
        view, [this] { return frameGeometry(); }, [this] { return screen()->availableGeometry(); });
    view->show();
    lines->setFocus();
}

void frmDifference::copyLines(bool withNumbers) {
    std::vector<int> rows;
    QModelIndexList selected = lstLines->selectionModel()->selectedIndexes();
    if (selected.isEmpty() && lstLines->currentIndex().isValid()) {
        selected << lstLines->currentIndex();
    }
    for (const QModelIndex& at : selected) {
        for (const int r : model_->rowsOf(at)) {
            rows.push_back(r);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
#ifdef _WIN32
    const QString lineEnd = QStringLiteral("\r\n");
#else
    const QString lineEnd = QStringLiteral("\n");
#endif
    QGuiApplication::clipboard()->setText(copiedLines(model_->rows(), rows, withNumbers, lineEnd));
}

// Which rules the pair was compared under, when any: a difference is read
// under them, so a line the same only under them is no difference here. The
// largest difference of numbers they let pass before the finding is given as
// the reports give it, so that a tolerated line is never taken for an equal one.
void frmDifference::showRules() {
    std::string text = rulesText(pair_.rules);
    const std::string tolerated = toleratedText(pair_.rules, pair_.finding.pair.tolerated);
    if (!tolerated.empty()) {
        text += " (" + tolerated + ")";
    }
    lblRules->setText(shownText(text));
    lblRules->setVisible(pair_.rules.any());
}

void frmDifference::createNavigation() {
    lblCount = createLabel(this, "lblCount", tr("Differences"));
    lblPosition = createLabel(this, "lblPosition", tr("Current difference"));
    lblCount->setWordWrap(false);
    // It may grow long ("... on from the first"): wrapped, the window's least
    // width stays within a small screen's.
    lblPosition->setWordWrap(true);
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

    // How the lines are shown, kept for the windows opened after this one.
    chkSideBySide = new QCheckBox(tr("Side &by side"), this);
    chkSideBySide->setObjectName(QStringLiteral("chkSideBySide"));
    chkSideBySide->setToolTip(tr("The source's lines left and the target's right"));
    chkWrap = new QCheckBox(tr("&Wrap lines"), this);
    chkWrap->setObjectName(QStringLiteral("chkWrap"));
    chkWrap->setToolTip(tr("Long lines go on in the next line instead of past the edge"));
    chkSideBySide->setChecked(sideBySideChosen);
    chkWrap->setChecked(wrapChosen);
    connect(chkSideBySide, &QCheckBox::toggled, this, [this](bool on) {
        sideBySideChosen = on;
        showLinesAs();
    });
    connect(chkWrap, &QCheckBox::toggled, this, [this](bool on) {
        wrapChosen = on;
        showLinesAs();
    });

    // The encoding the lines are shown in: as found for each file, or one
    // chosen for both.
    cboEncoding = new QComboBox(this);
    cboEncoding->setObjectName(QStringLiteral("cboEncoding"));
    cboEncoding->addItem(tr("As found"));
    for (const std::string& name : shownEncodings()) {
        cboEncoding->addItem(fromUtf8(name), fromUtf8(name));
    }
    cboEncoding->setEnabled(false);
    cboEncoding->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* encodingCaption = new QLabel(tr("&Encoding:"), this);
    encodingCaption->setBuddy(cboEncoding);
    describe(cboEncoding, tr("Encoding"),
             tr("The encoding the lines are shown in; the comparison is of their bytes"));
    connect(cboEncoding, &QComboBox::activated, this, [this] { showInEncoding(); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(lblCount);
    bar->addSpacing(24);
    bar->addWidget(lblPosition, 1);
    bar->addWidget(cmdPrevious);
    bar->addWidget(cmdNext);
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
    // How the lines are shown: below the list, beside nothing that moves.
    viewBar_ = new QHBoxLayout;
    viewBar_->addWidget(encodingCaption);
    viewBar_->addWidget(cboEncoding);
    viewBar_->addStretch(1);
    viewBar_->addWidget(chkSideBySide);
    viewBar_->addWidget(chkWrap);
}

void frmDifference::startReading() {
    progress_ = new QTimer(this);
    progress_->setInterval(kProgressTickMs);
    connect(progress_, &QTimer::timeout, this, &frmDifference::poll);
    poll();
    progress_->start();

    const std::shared_ptr<DifferenceJob> job = job_;
    ++workersReading;
    worker_ = QThread::create([job] {
        readPair(*job);
        --workersReading;
    });
    connect(worker_, &QThread::finished, this, &frmDifference::poll);
    worker_->start();
}

void frmDifference::poll() {
    // A tick may have shown everything before the signal of the ended thread arrives; the second
    // call must not show it again.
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
    // The progress text stands where the next result will: in the finding's label at first, then
    // in the count's.
    setLabelText(findingShown_ ? lblCount : lblFinding, read);
}

void frmDifference::showFinding() {
    findingShown_ = true;
    // A copy, so that difference() still answers after readAgain has replaced the job.
    difference_ = job_->finding;
    setLabelText(lblFinding, fromUtf8(findingInWords(difference_, job_->column)));
    setLabelText(lblChanged, fromUtf8(job_->changed));
    lblChanged->setVisible(!job_->changed.empty());
}

void frmDifference::showWhole() {
    progress_->stop();
    done_ = true;
    if (!job_->heading.empty()) {
        setLabelText(lblFinding, fromUtf8(job_->heading));
    }
    page_ = job_->whole;
    pageShownBefore_ = 0;
    if (job_->whole) {
        const RowEncodings& found = job_->encodings;
        cboEncoding->setItemText(0, found.source == found.target
                                        ? tr("As found: %1").arg(fromUtf8(found.source))
                                        : tr("As found: source %1, target %2")
                                              .arg(fromUtf8(found.source), fromUtf8(found.target)));
        cboEncoding->setEnabled(true);
    }
    if (job_->rows) {
        pageFirst_ = 0;
        model_->setRows(job_->rows);
        if (cboEncoding->currentIndex() != 0) { // a choice made before a reading again
            showInEncoding();
        }
        // The bar shows every difference of the index, on every page.
        auto places = std::make_shared<DifferenceRows>();
        for (const Change& c : job_->index.changes) {
            places->places.push_back(
                {c.sourceBefore, c.sourceCount, c.targetBefore, c.targetCount});
            places->sourceLines = std::max(places->sourceLines, c.sourceBefore + c.sourceCount);
            places->targetLines = std::max(places->targetLines, c.targetBefore + c.targetCount);
        }
        places->sourceLines = std::max(places->sourceLines, job_->index.scan.sourceLines);
        places->targetLines = std::max(places->targetLines, job_->index.scan.targetLines);
        overview_->setRows(places);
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

// The next difference after the row the list stands on (on the page of
// differences shown, then the pages after it); past the last, the first
// again, as an editor's find next goes round, and the status says so.
void frmDifference::nextDifference() {
    const int count = differenceCount();
    if (count == 0) {
        return;
    }
    const std::vector<int>& first = model_->rows().firstRows;
    const int row =
        lstLines->currentIndex().isValid() ? model_->rowOf(lstLines->currentIndex()) : -1;
    const auto after = std::upper_bound(first.begin(), first.end(), row);
    const int next = static_cast<int>(pageFirst_) + static_cast<int>(after - first.begin());
    if (next >= count) {
        goTo(0, tr("past the last difference, on from the first"));
    } else {
        goTo(next);
    }
}

void frmDifference::previousDifference() {
    const int count = differenceCount();
    if (count == 0) {
        return;
    }
    const std::vector<int>& first = model_->rows().firstRows;
    const int row = lstLines->currentIndex().isValid() ? model_->rowOf(lstLines->currentIndex())
                                                       : std::numeric_limits<int>::max();
    // The difference the row belongs to counts as before it only from its
    // second row on.
    const auto before = std::lower_bound(first.begin(), first.end(), row);
    const int previous =
        static_cast<int>(pageFirst_) + static_cast<int>(before - first.begin()) - 1;
    if (previous < 0) {
        goTo(count - 1, tr("before the first difference, back from the last"));
    } else {
        goTo(previous);
    }
}

// The page of differences from first on, read again from the files.
void frmDifference::showPage(std::size_t first) {
    WholeDifference whole = readChangesPage(pair_, job_->index, first, kPageChanges, kContextLines);
    if (first == 0) {
        withLinesBefore(whole, job_->finding);
    }
    const Change* before = first > 0 ? &job_->index.changes[first - 1] : nullptr;
    pageShownBefore_ = before != nullptr ? before->sourceBefore + before->sourceCount : 0;
    pageFirst_ = first;
    page_ = std::make_shared<const WholeDifference>(std::move(whole));
    model_->setRows(std::make_shared<const DifferenceRows>(
        differenceRows(*page_, pageShownBefore_, encodingsShown())));
    if (page_->verdict == PairVerdict::CannotReadSource ||
        page_->verdict == PairVerdict::CannotReadTarget) {
        setLabelText(lblChanged,
                     tr("The lines could not be read again: %1").arg(fromUtf8(page_->reason)));
        lblChanged->show();
    }
}

void frmDifference::goTo(int difference, const QString& wrapped) {
    const auto wanted = static_cast<std::size_t>(difference);
    if (wanted < pageFirst_ || wanted >= pageFirst_ + model_->rows().firstRows.size()) {
        showPage(wanted / kPageChanges * kPageChanges);
    }
    const std::size_t local = wanted - pageFirst_;
    if (local >= model_->rows().firstRows.size()) {
        return; // the files could no longer give it
    }
    wrapped_ = wrapped;
    current_ = difference;
    const int row = model_->rows().firstRows[local];
    // The lines before it in sight too, as far as they are its context.
    lstLines->scrollTo(model_->indexOfRow(std::max(0, row - static_cast<int>(kContextLines) - 1)),
                       QAbstractItemView::PositionAtTop);
    lstLines->setCurrentIndex(model_->indexOfRow(row));
    showPosition();
}

// The encodings the lines are shown in: as found for each file, or the one
// chosen for both.
RowEncodings frmDifference::encodingsShown() const {
    RowEncodings encodings = job_->encodings;
    if (cboEncoding->currentIndex() > 0) {
        encodings.source = encodings.target = cboEncoding->currentData().toString().toStdString();
    }
    return encodings;
}

// The rows again in the encoding chosen (or as found), the row the list
// stands on kept.
void frmDifference::showInEncoding() {
    if (!page_) {
        return;
    }
    const RowEncodings encodings = encodingsShown();
    // The heading's column in the characters of the encoding shown.
    if (job_->heading.empty()) {
        const std::optional<std::uint64_t> column =
            isUtf8(encodings.source) ? job_->utf8Column
                                     : legacyColumn(difference_, encodings.source);
        setLabelText(lblFinding, fromUtf8(findingInWords(difference_, column)));
    }
    const int row = model_->rowOf(lstLines->currentIndex());
    model_->setRows(std::make_shared<const DifferenceRows>(
        differenceRows(*page_, pageShownBefore_, encodings)));
    if (row >= 0) {
        lstLines->setCurrentIndex(model_->indexOfRow(row));
        lstLines->scrollTo(model_->indexOfRow(row), QAbstractItemView::PositionAtCenter);
    }
}

// One list or side by side, wrapped or not, as the toggles say; the row the
// list stands on stays in sight.
void frmDifference::showLinesAs() {
    const int row = model_->rowOf(lstLines->currentIndex());
    delegate_->setWrapped(chkWrap->isChecked());
    lstLines->setUniformItemSizes(!chkWrap->isChecked());
    lstLines->setHorizontalScrollBarPolicy(chkWrap->isChecked() || chkSideBySide->isChecked()
                                               ? Qt::ScrollBarAlwaysOff
                                               : Qt::ScrollBarAsNeeded);
    model_->setSideBySide(chkSideBySide->isChecked());
    if (row >= 0) {
        lstLines->setCurrentIndex(model_->indexOfRow(row));
        lstLines->scrollTo(model_->indexOfRow(row), QAbstractItemView::PositionAtCenter);
    }
    showInSight();
}

// Rows as wide as the list (side by side, wrapped) are laid out again when
// it is resized.
bool frmDifference::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstLines->viewport() && event->type() == QEvent::Resize &&
        (chkWrap->isChecked() || chkSideBySide->isChecked())) {
        model_->relayout();
    }
    return QWidget::eventFilter(watched, event);
}

// The overview frames the lines in sight, by the source's numbers.
void frmDifference::showInSight() {
    const std::vector<DifferenceRow>& rows = model_->rows().rows;
    if (rows.empty()) {
        overview_->setInSight(0, 0);
        return;
    }
    const QRect sight = lstLines->viewport()->rect();
    const QModelIndex top = lstLines->indexAt(sight.topLeft());
    QModelIndex bottom = lstLines->indexAt(QPoint(0, sight.bottom()));
    const int first = top.isValid() ? model_->rowOf(top) : 0;
    const int last = bottom.isValid() ? model_->rowOf(bottom) : static_cast<int>(rows.size()) - 1;
    // The source's number of the nearest line row at each end.
    const auto numberNear = [&rows](int r, int step) {
        for (; r >= 0 && r < static_cast<int>(rows.size()); r += step) {
            const DifferenceRow& row = rows[static_cast<std::size_t>(r)];
            if (row.sourceNumber > 0) {
                return row.sourceNumber;
            }
        }
        return std::int64_t{0};
    };
    std::int64_t from = numberNear(first, 1);
    std::int64_t to = numberNear(last, -1);
    if (to < from) {
        to = from;
    }
    overview_->setInSight(from, to);
}

void frmDifference::showPosition() {
    showInSight();
    const int count = differenceCount();
    cmdPrevious->setEnabled(count > 0);
    cmdNext->setEnabled(count > 0);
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
        if (!wrapped_.isEmpty()) {
            position += QStringLiteral(" (") + wrapped_ + QLatin1Char(')');
        }
    } else {
        lstLines->setAccessibleDescription(lblCount->text());
    }
    setLabelText(lblPosition, position);
}

namespace {

// The finding counts too: the same two files with another finding are another pair and get their
// own window.
bool samePair(const ComparedPair& a, const ComparedPair& b) {
    return a.workDir == b.workDir && a.targetDir == b.targetDir && a.name == b.name &&
           a.finding == b.finding;
}

const char* const kStepProperty = "twinlookPlacementStep";

// The first step of the cascade that no open window stands on.
int freeStep(const QList<frmDifference*>& open) {
    // The steps of visible windows are gathered first, then the lowest gap is taken: with 0, 1 and
    // 3 in use the answer is 2. A closed window gives its step back.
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

// In one pass over the findings, the entries as differentEntry counts them:
// asking it entry by entry would start from the first each time, and a tree
// of 100,000 different files would take seconds.
std::vector<PairStamps> stampDifferentEntries(const CompareState& state) {
    std::vector<PairStamps> stamps;
    const std::size_t count =
        std::min({state.fileNames.size(), state.findings.size(), state.targetPaths.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const Finding& finding = state.findings[i];
        if (!finding.missing && finding.pair.verdict != PairVerdict::Same) {
            stamps.push_back(
                {stampOf(state.workDir + state.fileNames[i]), stampOf(state.targetPaths[i])});
        }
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
        const QPoint step(kStep * (free % 8) + kStep / 2 * ((free / 8) % 4), kStep * (free % 8));
        const QPoint mostStep(kStep * 7 + kStep / 2 * 3, kStep * 7);
        // Wholly on the screen the main window is on, at every scale: no
        // larger than it, and moved inside it; the steps of the cascade are
        // taken inside it too, so that windows pushed to its edge still stand
        // apart.
        const QRect available = parent->screen()->availableGeometry();
        window->resize(window->size().boundedTo(available.size()));
        centreWhenShown(
            window,
            [parent, window, step, mostStep] {
                const QRect main = parent->frameGeometry();
                const QRect screen = parent->screen()->availableGeometry();
                const QSize frame = window->frameGeometry().size();
                const int height = frame.height();
                QRect area = main;
                if (screen.bottom() - main.bottom() >= height + step.y()) {
                    area = QRect(main.left(), main.bottom() + 1, main.width(), height);
                } else if (main.top() - screen.top() >= height + step.y()) {
                    area = QRect(main.left(), main.top() - height - step.y(), main.width(), height);
                }
                const QRect centred =
                    QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, area);
                const QPoint room(std::clamp(screen.width() - frame.width(), 0, mostStep.x()),
                                  std::clamp(screen.height() - frame.height(), 0, mostStep.y()));
                const QRect inside = screen.adjusted(0, 0, -room.x(), -room.y());
                return keptWithin(centred, inside).translated(step);
            },
            [parent] { return parent->screen()->availableGeometry(); });
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }
    auto* window = new frmDifference(pair, seen, nullptr);
    const auto screen = [window] { return window->screen()->availableGeometry(); };
    window->resize(window->size().boundedTo(screen().size()));
    centreWhenShown(window, screen, screen);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace twinlook
