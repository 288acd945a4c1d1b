// Twinlook's own window icon: two pages side by side, their lines matched,
// with a check mark. All of the tool's windows carry it.
#pragma once

#include <QIcon>

namespace twinlook {

// The icon at every size it is rendered in at build time, the same pixels as
// the PNGs installed into the desktop's icon theme.
QIcon twinlookIcon();

} // namespace twinlook
