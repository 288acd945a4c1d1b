#include "ui/frm_difference.h"

#include "core/progress_text.h"
#include "core/run_control.h"
#include "ui/accessibility.h"
#include "ui/look.h"
#include "ui/placement.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace twinlook {

// The reading of one pair, shared by the window and its worker thread, so that
// a window closed meanwhile leaves the worker something to finish with.
struct DifferenceJob : RunControl {
    explicit DifferenceJob(ComparedPair p) : pair(std::move(p)) {}

    bool stopRequested() const override { return stop.load(std::memory_order_relaxed); }
    void bytesRead(std::uint64_t n) override { bytes.fetch_add(n, std::memory_order_relaxed); }

    const ComparedPair pair;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> bytes{0};
    Difference result; // written by the worker before it finishes
};

namespace {

constexpr int kProgressTickMs = 100;

// The colours of the line view: escapes and line ends each in a colour of
// their own, context and notes dimmed, the first differing character on a
// background that stands out.
const QColor kEscapeColour(176, 0, 176);
const QColor kLineEndColour(0, 110, 160);
const QColor kDimColour(128, 128, 128);
const QColor kMarkBackground(255, 214, 90);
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

QString lineEndMark(LineEnd end) {
    switch (end) {
    case LineEnd::CrLf:
        return QStringLiteral("\\r\\n");
    case LineEnd::Cr:
        return QStringLiteral("\\r");
    case LineEnd::None:
        return QStringLiteral("[no line end]");
    }
    return {};
}

// Writes the lines into a text view, one block each.
class LineWriter {
public:
    LineWriter(QTextEdit* view, int numberWidth) : cursor_(view->document()), width_(numberWidth) {
        cursor_.movePosition(QTextCursor::End);
    }

    // side: '<' for the source, '>' for the target, ' ' for a context line.
    // mark: the byte of the line to mark, if any.
    // note: words after the line, dimmed.
    void line(char side, const ShownLine& l, std::optional<std::uint64_t> mark, bool dim,
              std::optional<LineEnd> otherEnd = std::nullopt, const QString& note = {}) {
        newBlock();
        insert(gutter(side, l.number), format(kDimColour));
        const QTextCharFormat text = dim ? format(kDimColour) : QTextCharFormat();
        if (l.cutBefore()) {
            insert(QStringLiteral("\u2026"), format(kDimColour));
        }
        for (const VisiblePiece& piece : visiblePieces(l.excerpt, !l.cutAfter())) {
            QTextCharFormat f = piece.escape ? format(kEscapeColour) : text;
            const std::uint64_t at = l.excerptStart + piece.offset;
            if (mark && *mark >= at && *mark < at + piece.length) {
                f.setBackground(kMarkBackground);
            }
            insert(fromUtf8(piece.text), f);
        }
        if (l.cutAfter()) {
            insert(QStringLiteral("\u2026"), format(kDimColour));
        } else {
            QTextCharFormat f = format(kLineEndColour);
            if (mark && *mark >= l.length) {
                f.setBackground(kMarkBackground); // the shorter line ends where the other goes on
            }
            insert(lineEndMark(l.end), f);
            if (otherEnd && *otherEnd != l.end) {
                insert(QStringLiteral(" (target: %1)").arg(lineEndMark(*otherEnd)),
                       format(kLineEndColour));
            }
        }
        if (!note.isEmpty()) {
            insert(QStringLiteral("   ") + note, noteFormat());
        }
        if (l.cutBefore() || l.cutAfter()) {
            newBlock();
            insert(QString(gutter(' ', 0).size(), QLatin1Char(' ')) +
                       fromUtf8(cutNote(l, mark.value_or(l.excerptStart))),
                   noteFormat());
        }
    }

private:
    static QTextCharFormat format(const QColor& colour) {
        QTextCharFormat f;
        f.setForeground(colour);
        return f;
    }
    static QTextCharFormat noteFormat() {
        QTextCharFormat f = format(kDimColour);
        f.setFontItalic(true);
        return f;
    }
    QString gutter(char side, std::int64_t number) const {
        const QString n = number > 0 ? QString::number(number) : QString();
        return QStringLiteral("%1 %2 \u2502 ").arg(QLatin1Char(side)).arg(n, width_);
    }
    void insert(const QString& text, const QTextCharFormat& f) { cursor_.insertText(text, f); }
    void newBlock() {
        if (!first_) {
            cursor_.insertBlock();
        }
        first_ = false;
    }

    QTextCursor cursor_;
    int width_;
    bool first_ = true;
};

int digits(std::int64_t n) {
    return static_cast<int>(QString::number(n).size());
}

} // namespace

frmDifference::frmDifference(ComparedPair pair, QWidget* parent)
    : QWidget(parent, Qt::Window), pair_(std::move(pair)),
      job_(std::make_shared<DifferenceJob>(pair_)) {
    exposeWindow(this, QAccessible::Window);
    setObjectName(QStringLiteral("frmDifference"));
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();

    setWindowTitle(tr("Difference: %1").arg(shownText(pair_.name)));
    const QFontMetrics metrics(txtLines->document()->defaultFont());
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 100, metrics.lineSpacing() * 18);
    startReading();
}

frmDifference::~frmDifference() {
    job_->stop = true; // a worker still reading ends within a block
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
    lblSource->setText(QStringLiteral("< ") + shownText(pair_.workDir + pair_.name));
    lblTarget->setText(QStringLiteral("> ") + shownText(pair_.targetDir + pair_.name));
    lblFinding = createLabel(this, "lblFinding", tr("Finding"));
    QFont bold = lblFinding->font();
    bold.setBold(true);
    lblFinding->setFont(bold);
    lblChanged = createLabel(this, "lblChanged", tr("Change since the run"));
    setColour(lblChanged, QPalette::WindowText, kChangedColour);
    lblChanged->hide();

    txtLines = new QTextEdit(this);
    txtLines->setObjectName(QStringLiteral("txtLines"));
    txtLines->setReadOnly(true);
    txtLines->setUndoRedoEnabled(false);
    txtLines->setLineWrapMode(QTextEdit::NoWrap);
    txtLines->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtLines->document()->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    describe(txtLines, tr("Lines"),
             tr("The lines at the finding: < the source's, > the target's; the lines before "
                "them, the same in both, without a mark"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSource);
    layout->addWidget(lblTarget);
    layout->addWidget(lblFinding);
    layout->addWidget(lblChanged);
    layout->addWidget(txtLines, 1);
}

void frmDifference::startReading() {
    progress_ = new QTimer(this);
    progress_->setInterval(kProgressTickMs);
    connect(progress_, &QTimer::timeout, this, &frmDifference::showProgress);
    showProgress();
    progress_->start();

    const std::shared_ptr<DifferenceJob> job = job_;
    QThread* worker =
        QThread::create([job] { job->result = findDifference(job->pair, job.get()); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this] { showDifference(job_->result); });
    worker->start();
}

void frmDifference::showProgress() {
    setLabelText(lblFinding,
                 tr("Reading\u2026 %1 read").arg(fromUtf8(byteCount(job_->bytes.load()))));
}

void frmDifference::showDifference(const Difference& d) {
    progress_->stop();
    difference_ = d;
    setLabelText(lblFinding, fromUtf8(findingInWords(d)));
    const std::string change = changeInWords(d);
    setLabelText(lblChanged, fromUtf8(change));
    lblChanged->setVisible(!change.empty());
    showLines(d);
    done_ = true;
    emit shown();
}

void frmDifference::showLines(const Difference& d) {
    txtLines->clear();
    int width = 1;
    for (const auto* line : {&d.source, &d.target, &d.extra}) {
        if (*line) {
            width = std::max(width, digits((*line)->number));
        }
    }
    LineWriter write(txtLines, width);
    for (const ContextLine& before : d.context) {
        write.line(' ', before.line, std::nullopt, true, before.targetEnd);
    }
    if (d.source) {
        write.line('<', *d.source, d.offset, false);
    }
    if (d.target) {
        write.line('>', *d.target, d.offset, false);
    }
    if (d.extra) {
        const bool target = d.found.verdict == PairVerdict::LongTarget;
        write.line(target ? '>' : '<', *d.extra, std::nullopt, false, std::nullopt,
                   target ? tr("only in the target") : tr("only in the source"));
    }
    txtLines->moveCursor(QTextCursor::Start);
}

frmDifference* openDifference(const ComparedPair& pair, QWidget* parent) {
    auto* window = new frmDifference(pair, parent);
    if (parent != nullptr) {
        // Beside the main window, below or above it where the screen has the
        // room, so that its panes stay in sight; each one a step further down
        // and right than the one opened before it.
        constexpr int kStep = 24;
        const int step =
            kStep * static_cast<int>((parent->findChildren<frmDifference*>().size() - 1) % 8);
        centreWhenShown(window, [parent, window, step] {
            const QRect main = parent->frameGeometry();
            const QRect screen = parent->screen()->availableGeometry();
            const int height = window->frameGeometry().height();
            QRect area = main;
            if (screen.bottom() - main.bottom() >= height + step) {
                area = QRect(main.left(), main.bottom() + 1, main.width(), height);
            } else if (main.top() - screen.top() >= height + step) {
                area = QRect(main.left(), main.top() - height - step, main.width(), height);
            }
            return area.translated(step, step);
        });
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace twinlook
