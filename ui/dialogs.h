// The platform seams of the windows: the message box and the file dialogs.
// The windows call them through this interface; the application installs the
// Qt implementation, tests a scripted one that answers without a modal window.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace twinlook {

enum class MessageIcon { None, Warning, Critical };

struct OpenDialogSettings {
    QString title;
    QStringList filters; // Qt name filters, the first one active
    QString startDirectory;
};

struct SaveDialogSettings {
    QString title;
    QStringList filters; // Qt name filters, the first one active
    QString path;        // the file offered: its folder and name
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with an OK button only; the title is the application's name.
    virtual void message(QWidget* parent, const QString& text, MessageIcon icon) = 0;
    // The full paths of the files picked (several at once), or nothing when
    // the user cancels.
    virtual std::optional<QStringList> openFiles(QWidget* parent,
                                                 const OpenDialogSettings& settings) = 0;
    // The full path of the file to write (the dialog has asked before
    // replacing one), or nothing when the user cancels.
    virtual std::optional<QString> saveFile(QWidget* parent,
                                            const SaveDialogSettings& settings) = 0;
};

// The real message box and file dialog.
class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& text, MessageIcon icon) override;
    std::optional<QStringList> openFiles(QWidget* parent,
                                         const OpenDialogSettings& settings) override;
    std::optional<QString> saveFile(QWidget* parent, const SaveDialogSettings& settings) override;
};

inline const QString kApplicationName = QStringLiteral("Twinlook");

} // namespace twinlook
