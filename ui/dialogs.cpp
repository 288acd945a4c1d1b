#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace twinlook {

void QtDialogs::message(QWidget* parent, const QString& text, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    kApplicationName, text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QStringList> QtDialogs::openFiles(QWidget* parent,
                                                const OpenDialogSettings& settings) {
    QFileDialog dialog(parent, settings.title, settings.startDirectory);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(settings.filters);
    if (!settings.filters.isEmpty()) {
        dialog.selectNameFilter(settings.filters.front());
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedFiles();
}

} // namespace twinlook
