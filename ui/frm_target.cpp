#include "ui/frm_target.h"

#include "core/files/file_services.h"
#include "selection/target_directory.h"
#include "ui/accessibility.h"
#include "ui/directory_lists.h"
#include "ui/placement.h"
#include "ui/twips.h"

#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace twinlook {

namespace {

QPushButton* makeButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Outside a dialog a button ignores Enter; here Enter clicks the focused
    // button, and no button is the default.
    button->setAutoDefault(true);
    return button;
}

} // namespace

frmTarget::frmTarget(const std::string& startDirectory, QWidget* owner)
    : QWidget(owner, Qt::Window) {
    exposeWindow(this, QAccessible::Dialog);
    setObjectName("frmTarget");
    setAttribute(Qt::WA_DeleteOnClose);
    const double dpi = screen()->logicalDotsPerInch();

    Drive1 = new DriveList(this);
    Drive1->setObjectName("Drive1");
    describe(Drive1, tr("Drive"), tr("Choosing a drive opens its directory below"));
    Drive1->setGeometry(twipsRect(120, 120, 2775, 300, dpi));

    Dir1 = new DirectoryList(this);
    Dir1->setObjectName("Dir1");
    describe(Dir1, tr("Directories"),
             tr("Enter or a double-click opens a directory; Select takes the open one"));
    Dir1->setGeometry(twipsRect(120, 480, 2775, 2820, dpi));

    cmdCancel = makeButton(tr("&Cancel"), "cmdCancel", this);
    cmdCancel->setGeometry(twipsRect(120, 3360, 1335, 375, dpi));
    cmdOK = makeButton(tr("&Select"), "cmdOK", this);
    cmdOK->setGeometry(twipsRect(1560, 3360, 1335, 375, dpi));
    cmdCancel->setAccessibleDescription(tr("Hides the chooser; the target stays as it was"));
    cmdOK->setAccessibleDescription(tr("Takes the open directory as the target directory"));

    // The start directory may be gone or unreadable: the nearest readable
    // ancestor serves, and the root at the last.
    const std::vector<std::string> chain = directoryChain(plainDirectory(startDirectory));
    bool opened = false;
    for (auto dir = chain.rbegin(); dir != chain.rend() && !opened; ++dir) {
        opened = Dir1->setPath(*dir);
    }
    if (!opened) {
        Dir1->setPath(std::string(1, kSeparator));
    }
    Drive1->showDriveOf(Dir1->path());

    connect(Drive1, &DriveList::changed, this, &frmTarget::Drive1_Change);
    connect(Dir1, &DirectoryList::changed, this, &frmTarget::Dir1_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmTarget::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTarget::cmdCancel_Click);

    setTabOrder(Dir1, Drive1);
    setTabOrder(Drive1, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    setWindowTitle(tr("Select Target Directory"));
    // The design's client area, widened where the title bar would cut the
    // title ("Select...ectory" at 199 pixels); the controls stay where the
    // design puts them.
    resize(std::max(twipsToPixels(2985, dpi), titleBarWidth(*this)), twipsToPixels(3870, dpi));
    if (owner != nullptr) {
        centreWhenShown(this, [owner] { return owner->frameGeometry(); });
    }
}

void frmTarget::present() {
    show();
    raise();
    activateWindow();
}

void frmTarget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done at each showing, since the focus may have been left on a button the last time.
    Dir1->setFocus(Qt::OtherFocusReason);
}

void frmTarget::Drive1_Change() {
    // A volume that cannot be read leaves both lists where they were.
    if (!Dir1->setPath(Drive1->drive())) {
        Drive1->showDriveOf(Dir1->path());
    }
}

void frmTarget::Dir1_Change() {
    Drive1->showDriveOf(Dir1->path());
    // Enter clicks a focused button here, so a second Enter takes the directory just opened.
    cmdOK->setFocus(Qt::OtherFocusReason);
}

void frmTarget::cmdOK_Click() {
    applyTargetDirectory();
}

void frmTarget::cmdCancel_Click() {
    hide();
}

void frmTarget::applyTargetDirectory() {
    // The path is read and the window hidden before the signal goes out, so whatever a slot opens
    // does not appear behind the chooser.
    const std::string targetDir = withSeparator(Dir1->path());
    hide();
    emit targetChosen(targetDir);
}

} // namespace twinlook
