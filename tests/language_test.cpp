// The window in the user's language: English, the texts' own, by default,
// and Japanese under LANG=ja_JP.UTF-8 (the ctest entry
// Language.TheWindowSpeaksJapaneseUnderAJapaneseLocale runs these tests so).
#include "core/report/report.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_dir.h"
#include "tests/widget_lookup.h"
#include "ui/frm_about.h"
#include "ui/frm_compare.h"
#include "ui/frm_target.h"
#include "ui/language.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace twinlook {
namespace {

using testing::findControl;
using testing::ScriptedDialogs;
using testing::TestDir;

// The translator the test installed, taken away again when it ends.
class LanguageTest : public ::testing::Test {
protected:
    ~LanguageTest() override {
        if (translator_ != nullptr) {
            QCoreApplication::removeTranslator(translator_);
            delete translator_;
        }
    }
    QString caption(const char* name) const {
        return findControl<QPushButton>(window_.get(), name)->text();
    }
    QString group(const char* name) const {
        return findControl<QGroupBox>(window_.get(), name)->title();
    }
    void open() {
        dir_.createFile("a.dat", "a\r\n");
        window_ = std::make_unique<frmCompare>(dialogs_, dir_.path());
    }

    QTranslator* translator_ = nullptr;
    TestDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmCompare> window_;
};

bool japaneseSystem() {
    return QLocale::system().language() == QLocale::Japanese;
}

// The ctest entry that starts the tests under LANG=ja_JP.UTF-8 says so, so
// that a locale that did not reach the program fails instead of passing as
// English.
bool japaneseExpected() {
    return qEnvironmentVariable("TWINLOOK_EXPECT_LANGUAGE") == QLatin1String("ja");
}

TEST_F(LanguageTest, EnglishIsTheTextsOwnAndNeedsNoTranslation) {
    translator_ = installTranslation(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(translator_, nullptr);
    open();
    EXPECT_EQ(window_->windowTitle(), "Compare Files between two Directories.");
    EXPECT_EQ(caption("cmdOpen"), "&OPEN FILES");
    // The panes' headings are the report's own.
    EXPECT_EQ(group("Frame3").toStdString(), kDifferentHeading);
    EXPECT_EQ(group("Frame5").toStdString(), kSameHeading);
    EXPECT_EQ(group("Frame6").toStdString(), kMissingHeading);
}

TEST_F(LanguageTest, JapaneseIsCompiledIn) {
    translator_ = installTranslation(QLocale(QLocale::Japanese, QLocale::Japan));
    ASSERT_NE(translator_, nullptr);
    open();
    EXPECT_EQ(window_->windowTitle().toStdString(), "2つのディレクトリ間でファイルを比較");
    EXPECT_EQ(caption("cmdOpen").toStdString(), "開く(&O)");
    EXPECT_EQ(caption("cmdCompare").toStdString(), "比較(&C)");
    EXPECT_EQ(group("Frame3").toStdString(), "相違するファイルと行");
}

// Started as main() starts it: the system's language, from LANG.
TEST_F(LanguageTest, TheWindowFollowsTheSystemsLanguage) {
    translator_ = installTranslation();
    open();
    if (japaneseExpected()) {
        ASSERT_TRUE(japaneseSystem()) << QLocale::system().name().toStdString();
    }
    if (!japaneseSystem()) {
        EXPECT_EQ(translator_, nullptr) << QLocale::system().name().toStdString();
        EXPECT_EQ(caption("cmdOpen"), "&OPEN FILES");
        return;
    }
    ASSERT_NE(translator_, nullptr);
    EXPECT_EQ(caption("cmdExit").toStdString(), "終了(&X)");
    EXPECT_EQ(findControl<QLabel>(window_.get(), "Label4")->text().toStdString(),
              "2つのディレクトリ間の内容比較");
    const frmTarget chooser(dir_.path());
    EXPECT_EQ(chooser.windowTitle().toStdString(), "比較先ディレクトリの選択");
    const frmAbout about;
    EXPECT_EQ(findControl<QPushButton>(&about, "Command1")->text().toStdString(), "閉じる");
}

} // namespace
} // namespace twinlook
