#include "ui/comparison_run.h"

#include "core/report/progress_text.h"
#include "ui/dialogs.h"
#include "ui/look.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <new>
#include <system_error>

namespace twinlook {

void WatchedProgress::fileStarted(std::size_t index, const std::string& name) {
    RunProgress::fileStarted(index, name);
    if (started_) {
        started_(index, *this);
    }
}

void WatchedProgress::bytesRead(std::uint64_t bytes) {
    RunProgress::bytesRead(bytes);
    if (read_) {
        read_(this->bytes(), *this);
    }
}

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool isInside(const QObject* object, const QObject* window) {
    for (; object != nullptr; object = object->parent()) {
        if (object == window) {
            return true;
        }
    }
    return false;
}

} // namespace

InputBlocker::InputBlocker(std::function<void()> escape, QObject* parent)
    : QObject(parent), escape_(std::move(escape)) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate && allowed_ && allowed_->isVisible() &&
        watched->isWidgetType() && watched != allowed_ &&
        static_cast<QWidget*>(watched)->isWindow()) {
        // A click on the main window makes it active with some window
        // managers; the keys belong to the progress window all the same.
        QTimer::singleShot(0, allowed_, [window = allowed_] {
            if (window) {
                window->activateWindow();
            }
        });
        return false;
    }
    if (!isUserInput(event->type())) {
        return false;
    }
    // The window system's input reaches a window's QWindow first: dropped
    // there, it does not even move the focus (which a press given to a widget
    // does before any filter sees it).
    if (const auto* window = qobject_cast<const QWindow*>(watched)) {
        const bool through = allowed_ && allowed_->windowHandle() == window;
        if (!through) {
            takeEscape(event);
        }
        return !through;
    }
    // Otherwise the widget, or for a shortcut the object that owns it, tells
    // which window the event is for.
    if (!watched->isWidgetType() && event->type() != QEvent::Shortcut) {
        return false;
    }
    if (allowed_ && isInside(watched, allowed_)) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed, so that no shortcut or access key fires; the key press
        // that follows is dropped in its turn.
        event->accept();
    }
    takeEscape(event);
    return true;
}

void InputBlocker::takeEscape(const QEvent* event) const {
    if (event->type() == QEvent::KeyPress && escape_ &&
        static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        escape_();
    }
}

void ProgressWindow::hideEvent(QHideEvent* event) {
    QProgressDialog::hideEvent(event);
    // The window manager hides it along with a minimised main window; only
    // our own hiding is a cancel.
    if (!event->spontaneous()) {
        emit cancelled();
    }
}

namespace {

constexpr int kProgressTickMs = 100;
// The bar's steps: fine enough for a pixel of any bar, and bytes of any
// size fit in them.
constexpr int kBarSteps = 10000;

QString byteText(std::uint64_t bytes) {
    return QString::fromStdString(byteCount(bytes));
}

QString durationText(std::chrono::seconds left) {
    const auto s = left.count();
    if (s < 60) {
        return QObject::tr("about %1 s left").arg(s);
    }
    if (s < 3600) {
        return QObject::tr("about %1 min %2 s left").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
    }
    return QObject::tr("about %1 h %2 min left").arg(s / 3600).arg(s / 60 % 60, 2, 10, QChar('0'));
}

} // namespace

ComparisonRun::ComparisonRun(RunRequest request, Options options, QWidget* window)
    : QObject(window), request_(std::move(request)), options_(std::move(options)), window_(window),
      focus_(window->focusWidget()),
      progress_(request_.names.size(), options_.started, options_.read) {
    showLater_.setSingleShot(true);
    // A precise timer never fires early: a run shorter than the delay never
    // shows the window.
    showLater_.setTimerType(Qt::PreciseTimer);
    connect(&showLater_, &QTimer::timeout, this, &ComparisonRun::showProgress);
    tick_.setInterval(kProgressTickMs);
    connect(&tick_, &QTimer::timeout, this, &ComparisonRun::updateProgress);
}

ComparisonRun::~ComparisonRun() {
    if (worker_ != nullptr) {
        progress_.requestStop();
        worker_->wait();
    }
    tearDown();
}

void ComparisonRun::start() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    // Esc cancels wherever the focus is, as the progress window's own Esc
    // does; before that window is up it stops the run all the same.
    blocker_ = std::make_unique<InputBlocker>([this] {
        if (progressWindow_ && progressWindow_->isVisible()) {
            progressWindow_->cancel();
        } else {
            requestStop();
        }
    });
    worker_.reset(QThread::create([this] { work(); }));
    connect(worker_.get(), &QThread::finished, this, &ComparisonRun::workerEnded);
    worker_->setStackSize(options_.workerStackSize);
    clock_.start();
    worker_->start();
    if (!worker_->isRunning() && !worker_->isFinished()) {
        worker_.reset();
        error_ = tr("the system could not start a thread for it");
        // Said from the event loop, as any other end of a run.
        QTimer::singleShot(0, this, &ComparisonRun::workerEnded);
        return;
    }
    showLater_.start(options_.times.progressDelay);
}

// On the worker: whatever the comparing throws ends the run, not the process.
void ComparisonRun::work() {
    try {
        reports_ = computeReports(request_, &progress_, options_.jobs);
    } catch (const std::bad_alloc&) {
        error_ = tr("there was not enough memory");
    } catch (const std::exception& e) {
        error_ = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error_ = tr("an unexpected error");
    }
}

bool ComparisonRun::stopAndWait() {
    progress_.requestStop();
    return worker_ == nullptr ||
           worker_->wait(QDeadlineTimer(static_cast<qint64>(options_.times.closeWait.count())));
}

void ComparisonRun::workerEnded() {
    if (ended_) {
        return;
    }
    ended_ = true;
    tearDown();
    if (!error_.isEmpty()) {
        emit failed(error_);
    } else if (reports_.stopped) {
        emit cancelled();
    } else {
        emit finished();
    }
}

void ComparisonRun::tearDown() {
    showLater_.stop();
    tick_.stop();
    delete progressWindow_;
    blocker_.reset();
    if (waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
}

void ComparisonRun::showProgress() {
    auto* dialog = new ProgressWindow(window_);
    progressWindow_ = dialog;
    dialog->setObjectName(QStringLiteral("RunProgress"));
    dialog->setWindowTitle(kApplicationName);
    // A dialog's frame: a title and a close box, nothing to minimise or
    // maximise. The main window's font: a top-level window does not take it
    // by itself.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    dialog->setFont(window_->font());
    // Not modal to Qt, which would then hold back the main window's close
    // box; the main window takes no input meanwhile anyway.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAutoReset(false);
    dialog->setAutoClose(true); // a cancel hides it

    auto* bar = new QProgressBar(dialog);
    bar->setAccessibleName(tr("Progress of the comparison"));
    bar->setRange(0, kBarSteps);
    dialog->setBar(bar);
    dialog->setCancelButtonText(tr("Cancel"));
    dialog->setMinimumWidth(twipsToPixels(5400, window_->screen()->logicalDotsPerInch()));
    connect(dialog, &ProgressWindow::cancelled, this, &ComparisonRun::requestStop);

    // Sized once for the widest text it can show, so that it neither grows
    // nor jumps while the run lasts (and a window manager has nothing to
    // maximise).
    ProgressCounts widest;
    widest.files = widest.done = widest.sized = 500;
    widest.planned = std::uint64_t{999} << 30;
    widest.bytes = widest.planned / 100; // 99 hours left
    dialog->setLabelText(progressText(QStringLiteral("M"), widest, std::chrono::hours(1)));
    const QSize size = dialog->sizeHint();
    // A few digits more than that sample holds.
    dialog->setFixedSize(size.width() +
                             dialog->fontMetrics().horizontalAdvance(QStringLiteral("0000")),
                         size.height());

    blocker_->letThrough(dialog);
    updateProgress();
    dialog->show();
    dialog->activateWindow();
    tick_.start();
}

// The progress in three lines: the entry being compared; files, bytes and
// rate; the time left, once there is one.
QString ComparisonRun::progressText(const QString& name, const ProgressCounts& counts,
                                    std::chrono::milliseconds elapsed) {
    QString text =
        tr("Comparing %1\n%2 of %3 files done, ").arg(name).arg(counts.done).arg(counts.files);
    if (const std::uint64_t expected = counts.expectedBytes(); expected > 0) {
        text += tr("%1 of %2 read").arg(byteText(counts.doneBytes()), byteText(expected));
    } else {
        text += tr("%1 read").arg(byteText(counts.bytes));
    }
    if (const double seconds = std::chrono::duration<double>(elapsed).count(); seconds > 0) {
        text += tr(", %1/s").arg(
            byteText(static_cast<std::uint64_t>(static_cast<double>(counts.bytes) / seconds)));
    }
    text += QStringLiteral("\n");
    if (const auto left = timeLeft(counts, elapsed)) {
        text += durationText(*left);
    }
    return text;
}

void ComparisonRun::updateProgress() {
    if (!progressWindow_) {
        return;
    }
    const ProgressCounts counts = progress_.counts();
    progressWindow_->setValue(static_cast<int>(counts.fraction() * kBarSteps));
    const QString name = isolated(progressWindow_->fontMetrics().elidedText(
        shownName(progress_.currentName()), Qt::ElideMiddle, progressWindow_->width() * 3 / 4));
    progressWindow_->setLabelText(
        progressText(name, counts, std::chrono::milliseconds(clock_.elapsed())));
}

} // namespace twinlook
