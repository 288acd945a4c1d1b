// frmTarget: the small window in which the user walks the drives and
// directories and picks the target directory. Modeless; Select and Cancel
// hide it, its close box deletes it.
#pragma once

#include <QWidget>

#include <string>

class QPushButton;

namespace twinlook {

class DirectoryList;
class DriveList;

class frmTarget : public QWidget {
    Q_OBJECT
public:
    // Opens the lists at startDirectory (or its nearest readable ancestor) and
    // centres the window on owner, which also deletes it at the latest.
    explicit frmTarget(const std::string& startDirectory, QWidget* owner = nullptr);

    // Shows the window, or brings it to the front when it is open already.
    void present();

signals:
    // Select: the open directory as a target text, ending in one separator.
    void targetChosen(const std::string& targetDir);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Drive1_Change();
    void Dir1_Change();
    void cmdOK_Click();
    void cmdCancel_Click();
    void applyTargetDirectory();

    DriveList* Drive1;
    DirectoryList* Dir1;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;
};

} // namespace twinlook
