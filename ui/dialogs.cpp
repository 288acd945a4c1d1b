#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>

namespace twinlook {

namespace {

// Room for the title bar to show the title in full: the title in a bold
// font, as title bars commonly draw it, and the window's icon and buttons.
int titleBarWidth(const QWidget& window) {
    QFont font = QApplication::font();
    font.setBold(true);
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 5 * bar;
}

// The patterns of a name filter such as "All File (*.*)".
QStringList patternsOf(const QString& filter) {
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = inParentheses.match(filter);
    return match.hasMatch() ? match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                            : QStringList{filter};
}

// The file-open dialog: several files at once. On Windows it is Windows' own
// dialog, with Quick access, the user's folders and the network; it refuses a
// typed name that does not exist, saying so. Elsewhere Qt's own dialog, where
// names typed that do not exist are taken as they are (the comparison run
// reports them): the desktops' dialogs insist that a typed name exists.
class OpenFilesDialog : public QFileDialog {
public:
    OpenFilesDialog(QWidget* parent, const OpenDialogSettings& settings)
        : QFileDialog(parent, settings.title, settings.startDirectory) {
#ifndef _WIN32
        setOption(QFileDialog::DontUseNativeDialog);
#endif
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
        setNameFilters(settings.filters);
        // After the dialog has applied the filter itself.
        connect(this, &QFileDialog::filterSelected, this, &OpenFilesDialog::applyFilter,
                Qt::QueuedConnection);
        if (!settings.filters.isEmpty()) {
            selectNameFilter(settings.filters.front());
            applyFilter(settings.filters.front());
        }
    }

    void accept() override {
        const QStringList files = selectedFiles();
        const auto missing = [](const QString& file) { return !QFileInfo::exists(file); };
        const auto directory = [](const QString& file) { return QFileInfo(file).isDir(); };
        // Qt's accept opens a typed directory and refuses a missing name.
        if (files.isEmpty() || std::none_of(files.begin(), files.end(), missing) ||
            std::any_of(files.begin(), files.end(), directory)) {
            QFileDialog::accept();
            return;
        }
        // Past QFileDialog's check on purpose: it is the one that refuses them.
        QDialog::accept(); // NOLINT(bugprone-parent-virtual-call)
    }

private:
    // "*.*" keeps the meaning it has where these filters come from: every
    // name, also one without a dot.
    void applyFilter(const QString& filter) {
        QStringList patterns = patternsOf(filter);
        if (!patterns.contains(QStringLiteral("*.*"))) {
            return;
        }
        patterns.replaceInStrings(QRegularExpression(QStringLiteral("^\\*\\.\\*$")),
                                  QStringLiteral("*"));
        if (auto* model = findChild<QFileSystemModel*>()) {
            model->setNameFilters(patterns);
        }
    }
};

} // namespace

void QtDialogs::message(QWidget* parent, const QString& text, MessageIcon icon) {
    const QMessageBox::Icon shown = icon == MessageIcon::Critical  ? QMessageBox::Critical
                                    : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                                   : QMessageBox::NoIcon;
    QMessageBox box(shown, kApplicationName, text, QMessageBox::Ok, parent);
    // A box for a short text such as a key code would be narrower than its
    // title; a row of that width below the rest widens it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(
            new QSpacerItem(titleBarWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

std::optional<QStringList> QtDialogs::openFiles(QWidget* parent,
                                                const OpenDialogSettings& settings) {
    OpenFilesDialog dialog(parent, settings);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedFiles();
}

// The platform's own save dialog where it has one.
std::optional<QString> QtDialogs::saveFile(QWidget* parent, const SaveDialogSettings& settings) {
    QString selected = settings.filters.isEmpty() ? QString() : settings.filters.front();
    const QString path =
        QFileDialog::getSaveFileName(parent, settings.title, settings.path,
                                     settings.filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

} // namespace twinlook
