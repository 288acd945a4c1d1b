#include "ui/frm_about.h"

#include "twinlook_info.h"
#include "ui/accessibility.h"
#include "ui/look.h"
#include "ui/placement.h"
#include "ui/twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace twinlook {

namespace {

constexpr double kClientSize = 3030;

QLabel* createLabel(QWidget* window, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, window);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setGeometry(geometry);
    return label;
}

} // namespace

void showContact(QLabel* label, const QString& contact) {
    QFont font = gothicFont(9);
    if (contact.isEmpty()) {
        // Nothing to write to: no address's look.
        label->setText(QObject::tr("(no contact address set)"));
        label->setFont(font);
        label->setPalette(QPalette());
        return;
    }
    label->setText(contact);
    font.setUnderline(true);
    label->setFont(font);
    setColour(label, QPalette::WindowText, QColor(0, 0, 255));
}

frmAbout::frmAbout(QWidget* parent) : QWidget(parent, Qt::Window) {
    exposeWindow(this, QAccessible::Dialog);
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The desktop's own font, at the 8 points of the default the labels were
    // laid out for: at a desktop's larger default they would be clipped.
    QFont windowFont = QApplication::font();
    windowFont.setPointSizeF(8);
    setFont(windowFont);
    const double dpi = screen()->logicalDotsPerInch();
    const auto at = [dpi](double left, double top, double width, double height) {
        return twipsRect(left, top, width, height, dpi);
    };

    Label1 =
        createLabel(this, "Label1", tr("Twinlook    Version %1").arg(QLatin1StringView(kRelease)),
                    at(120, 120, 2775, 255));
    Label1->setFont(timesFont(12, true));
    setColour(Label1, QPalette::WindowText, QColor(255, 0, 0));

    Label4 = createLabel(this, "Label4", tr("by the Twinlook developers"), at(120, 480, 2775, 255));
    QFont credit = timesFont(9.75);
    credit.setUnderline(true);
    Label4->setFont(credit);
    setColour(Label4, QPalette::WindowText, QColor(192, 0, 192));

    Label3 = createLabel(this, "Label3", tr("Last modified 9 July, 2001"), at(120, 720, 2775, 255));
    // Empty for a release; between releases it names the build as git
    // describes it (1.5-23-gabc1234), which Label1's width has no room for.
    const bool release = QLatin1StringView(kVersion) == QLatin1StringView(kRelease);
    Label5 = createLabel(this, "Label5",
                         release ? QString() : tr("Build %1").arg(QLatin1StringView(kVersion)),
                         at(480, 1080, 2055, 375));
    if (release) {
        hideDecoration(Label5); // it holds nothing
    }
    Label6 = createLabel(this, "Label6", tr("If any question, email to following email address"),
                         at(480, 1560, 2055, 375));

    // Set by whoever builds the package (the TWINLOOK_CONTACT cache variable).
    Label7 = createLabel(this, "Label7", {}, at(120, 2160, 2775, 255));
    showContact(Label7, QStringLiteral(TWINLOOK_CONTACT));

    Command1 = new QPushButton(tr("CLOSE"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(at(600, 2520, 1815, 375));
    // Enter clicks it while it has the focus; it is no default button, so that
    // is all Enter does here.
    Command1->setAutoDefault(true);
    describe(Command1, tr("Close"), tr("Hides the information window"));
    connect(Command1, &QPushButton::clicked, this, &frmAbout::Command1_Click);

    setWindowTitle(tr("Information"));
    resize(twipsToPixels(kClientSize, dpi), twipsToPixels(kClientSize, dpi));
    centreWhenShown(this, [this] { return screen()->availableGeometry(); });
}

void frmAbout::Command1_Click() {
    hide();
}

} // namespace twinlook
