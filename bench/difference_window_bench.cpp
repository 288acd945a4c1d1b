// Time of the Difference window on a pair of many hunks (default 10,000
// hunks of 5 changed lines a side: 100,000 hunk lines): from opening to the
// whole difference shown, then the list scrolled page by page from top to
// bottom, each page painted. Not a test: ctest does not run it.
//
//   difference_window_bench [HUNKS]     (QT_QPA_PLATFORM=offscreen)
#include "ui/frm_difference.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every hunk: three lines the same, then five lines changed on each side.
void writePair(const fs::path& dir, int hunks) {
    fs::create_directories(dir / "temp");
    std::ofstream source(dir / "p.dat", std::ios::binary);
    std::ofstream target(dir / "temp" / "p.dat", std::ios::binary);
    for (int h = 0; h < hunks; ++h) {
        for (int i = 0; i < 8; ++i) {
            const std::string line = "2024-05-01;" + std::to_string(h) + ";" + std::to_string(i) +
                                     ";sensor-" + std::to_string(h % 97) + ";12.5;ok";
            source << line << "\r\n";
            target << (i < 3 ? line : line + ";changed") << "\r\n";
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int hunks = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path dir = fs::temp_directory_path() / "twinlook-window-bench";
    fs::remove_all(dir);
    writePair(dir, hunks);

    twinlook::ComparedPair pair;
    pair.workDir = dir.string() + "/";
    pair.targetDir = (dir / "temp").string() + "/";
    pair.name = "p.dat";
    pair.finding.pair = {twinlook::PairVerdict::Different, 4};
    const Clock::time_point opened = Clock::now();
    twinlook::frmDifference* window = twinlook::openDifference(pair, nullptr);
    if (!QTest::qWaitFor([window] { return window->isDone(); }, 600000)) {
        std::fprintf(stderr, "the window did not finish\n");
        return 2;
    }
    const double shownMs = msSince(opened);

    auto* list = window->findChild<QListView*>(QStringLiteral("lstLines"));
    QScrollBar* bar = list->verticalScrollBar();
    const Clock::time_point scrolled = Clock::now();
    int pages = 0;
    for (int at = 0; at <= bar->maximum(); at += bar->pageStep(), ++pages) {
        bar->setValue(at);
        list->viewport()->repaint();
    }
    const double scrollMs = msSince(scrolled);
    const QString count = window->findChild<QLabel*>(QStringLiteral("lblCount"))->text();
    std::printf("%s, %d rows: shown after %.0f ms; %d pages scrolled and painted in %.0f ms "
                "(%.2f ms a page)\n",
                count.toUtf8().constData(), list->model()->rowCount(), shownMs, pages, scrollMs,
                pages > 0 ? scrollMs / pages : 0.0);
    window->close();
    fs::remove_all(dir);
    return 0;
}
