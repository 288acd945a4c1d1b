// Time of the main window on a whole tree (default 100,000 small files in
// 5,000 folders, with a copy in temp/ where 3 files differ and 2 are
// missing): the startup listing of the tree into Selected Files, scrolling
// Selected Files, COMPARE until its reports are shown, scrolling the Same
// pane (nearly every file), and CLEAR of the Same pane. Each scroll jumps
// to 200 places spread over the whole pane and paints each. Not a test:
// ctest does not run it.
//
// With CHANGED, that many files differ (and fill the Different pane).
//
//   tree_window_bench [FILES [FOLDERS [CHANGED]]]     (QT_QPA_PLATFORM=offscreen)
#include "tests/scripted_dialogs.h"
#include "tests/window_run.h"
#include "ui/frm_compare.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void writeFile(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// folders folders of files / folders files each, and the copy under temp/:
// files 2 and 3 missing, changed files from the 10th on differing.
void writeTree(const fs::path& dir, int files, int folders, int changed) {
    const int perFolder = files / folders;
    for (int f = 0; f < folders; ++f) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "d%04d", f);
        fs::create_directories(dir / folder);
        fs::create_directories(dir / "temp" / folder);
        for (int i = 0; i < perFolder; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%03d.dat", i);
            std::string data = folder;
            data += ';';
            data += name;
            data += ";12.5\r\nok\r\n";
            writeFile(dir / folder / name, data);
            const int n = f * perFolder + i;
            if (n == 2 || n == 3) {
                continue; // missing from the copy
            }
            writeFile(dir / "temp" / folder / name,
                      n >= 10 && n < 10 + changed ? data + "x" : data);
        }
    }
}

// Jumps to 200 places over the pane's whole height, painting each.
double scrollMs(QPlainTextEdit* pane) {
    QScrollBar* bar = pane->verticalScrollBar();
    constexpr int kPlaces = 200;
    const Clock::time_point start = Clock::now();
    for (int k = 0; k <= kPlaces; ++k) {
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * k / kPlaces));
        pane->viewport()->repaint();
    }
    return msSince(start) / (kPlaces + 1);
}

long peakKiB() {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return 0;
#endif
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int changed = argc > 3 ? std::atoi(argv[3]) : 3;
    const fs::path dir = fs::temp_directory_path() / "twinlook-tree-window-bench";
    fs::remove_all(dir);
    const Clock::time_point written = Clock::now();
    writeTree(dir, files, folders, changed);
    std::printf("tree of %d files in %d folders written in %.0f ms\n", files, folders,
                msSince(written));

    twinlook::testing::ScriptedDialogs dialogs;
    twinlook::RuleChoices choices;
    choices.selection.recursive = true;
    const Clock::time_point started = Clock::now();
    twinlook::frmCompare window(dialogs, dir.string(), choices);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 2;
    }
    const double listedMs = msSince(started);
    const auto pane = [&window](const char* name) {
        return window.findChild<QPlainTextEdit*>(QString::fromLatin1(name));
    };
    const auto label = [&window](const char* name) {
        return window.findChild<QLabel*>(QString::fromLatin1(name))->text().toStdString();
    };
    std::printf("startup listing shown: %.0f ms, Total %s, %d lines in Selected Files, peak "
                "memory %ld MiB\n",
                listedMs, label("lblTotal").c_str(), pane("txtFiles1")->blockCount(),
                peakKiB() / 1024);
    std::printf("Selected Files scrolled: %.2f ms a place\n", scrollMs(pane("txtFiles1")));

    const Clock::time_point compared = Clock::now();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdCompare")), Qt::LeftButton);
    if (!twinlook::testing::waitForRunEnd(window)) {
        std::fprintf(stderr, "the run did not end\n");
        return 2;
    }
    std::printf("COMPARE until shown: %.0f ms (different %s, same %s, not exist %s)\n",
                msSince(compared), label("lblDifferent").c_str(), label("lblSame").c_str(),
                label("lblNotExist").c_str());
    std::printf("Same pane scrolled: %.2f ms a place (%d lines)\n", scrollMs(pane("txtText2")),
                pane("txtText2")->blockCount());
    std::printf("Different pane scrolled: %.2f ms a place (%d lines)\n", scrollMs(pane("txtText1")),
                pane("txtText1")->blockCount());

    for (const char* clear : {"Command1", "Command2"}) {
        const Clock::time_point cleared = Clock::now();
        QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(clear)),
                          Qt::LeftButton);
        QApplication::processEvents();
        std::printf("CLEAR (%s): %.1f ms\n", clear, msSince(cleared));
    }
    std::printf("peak memory: %ld MiB\n", peakKiB() / 1024);
    window.close();
    fs::remove_all(dir);
    return 0;
}
