// Twinlook's own window icon, drawn in code: two pages side by side, their
// lines matched, with a check mark. All of the tool's windows carry it.
#pragma once

#include <QIcon>

namespace twinlook {

QIcon twinlookIcon();

} // namespace twinlook
