// frmAbout: the information window with the product's name, version, credit
// and contact. Modeless; CLOSE hides it, its close box discards it.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace twinlook {

// Shows contact on label: styled as an address, or, when none was set
// (empty), says so in plain text.
void showContact(QLabel* label, const QString& contact);

class frmAbout : public QWidget {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

private slots:
    void Command1_Click();

private:
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace twinlook
