// Test main for the widget suites: one QApplication for all tests, on the
// offscreen platform unless the caller chose another.
#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// A confirmed OPEN FILES on Windows leaves the picked folder current: each
// test ends in the directory the tests started in, where the test runner
// keeps its own files.
class CurrentDirectoryKeeper : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { QDir::setCurrent(start_); }
    const QString start_ = QDir::currentPath();
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CurrentDirectoryKeeper);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
