// COMPARE starts a run and returns at once; the window tests wait for its end
// before they look at what it found.
#pragma once

#include "ui/frm_compare.h"

#include <QTest>

namespace twinlook::testing {

// True once the window's run, if it has one, has ended and been shown; the
// bound only keeps a hung run from holding the test program.
inline bool waitForRunEnd(const frmCompare& window) {
    return QTest::qWaitFor([&window] { return !window.runInProgress(); }, 60000);
}

} // namespace twinlook::testing
