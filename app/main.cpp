#include "ui/dialogs.h"
#include "ui/frm_compare.h"
#include "ui/window_icon.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The windows are laid out in absolute twips for classic frames, whose
    // captions sit on the frame line; the Windows style draws them so.
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setApplicationName(twinlook::kApplicationName);
    // One icon for every window of the application.
    QApplication::setWindowIcon(twinlook::twinlookIcon());
    twinlook::QtDialogs dialogs;
    twinlook::frmCompare window(dialogs);
    window.show();
    return QApplication::exec();
}
