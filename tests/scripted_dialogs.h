// The message box and the file dialogs answered from a script, so widget tests
// never open a modal window they cannot click: messages are recorded, each file
// dialog gives its next preset answer (a cancel once the script runs out).
// A confirmed OPEN FILES on Windows leaves the picked folder current, as
// Windows' dialog does; the scripted dialogs give the process back the
// current directory they found, before the test's directories go (Windows
// removes no directory that is current).
#pragma once

#include "ui/dialogs.h"

#include <QDir>

#include <deque>
#include <optional>
#include <ostream>
#include <vector>

namespace twinlook::testing {

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs() = default;
    ~ScriptedDialogs() override { QDir::setCurrent(startDirectory_); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    struct Message {
        QString text;
        MessageIcon icon;
        friend bool operator==(const Message&, const Message&) = default;
        friend void PrintTo(const Message& m, std::ostream* os) {
            *os << '"' << m.text.toStdString() << "\" icon " << static_cast<int>(m.icon);
        }
    };

    void message(QWidget*, const QString& text, MessageIcon icon) override {
        messages.push_back({text, icon});
    }
    std::optional<QStringList> openFiles(QWidget*, const OpenDialogSettings& settings) override {
        shown.push_back(settings);
        if (answers.empty()) {
            return std::nullopt;
        }
        // Swapped out, not copied: GCC 12 for mingw-w64 takes a copy of an
        // optional QStringList for uninitialised (-Wmaybe-uninitialized).
        std::optional<QStringList> answer;
        answer.swap(answers.front());
        answers.pop_front();
        return answer;
    }

    std::optional<QString> saveFile(QWidget*, const SaveDialogSettings& settings) override {
        saveShown.push_back(settings);
        if (saveAnswers.empty()) {
            return std::nullopt;
        }
        std::optional<QString> answer; // swapped out, as in openFiles
        answer.swap(saveAnswers.front());
        saveAnswers.pop_front();
        return answer;
    }

    std::vector<Message> messages;
    std::deque<std::optional<QStringList>> answers; // next file-dialog results
    std::vector<OpenDialogSettings> shown;          // settings of every dialog shown
    std::deque<std::optional<QString>> saveAnswers; // next save-dialog results
    std::vector<SaveDialogSettings> saveShown;      // settings of every save dialog shown

private:
    QString startDirectory_ = QDir::currentPath();
};

} // namespace twinlook::testing
