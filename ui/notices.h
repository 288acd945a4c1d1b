// What the window tells beyond its reports: files a selection left out, a
// working directory that could not be read, a target directory that is not
// there or cannot be read.
#pragma once

#include "core/compare_state.h"

#include <QString>

#include <cstddef>
#include <string>

namespace twinlook {

// After the startup listing: the files it left out and the working directory's
// read error, with the rule or the system's reason; empty when all went well.
QString listingNotice(const CompareState& state);

// After OPEN FILES: the names picked beyond those the selection keeps, from
// firstLeftOut on (when known).
QString pickedNotice(std::size_t leftOut, const std::string& firstLeftOut = {});

// notice as a tooltip that wraps its lines, as a message box does.
QString asToolTip(const QString& notice);

// The target directory's hint: empty when it is a directory that can be read
// and is not workDir (when given), else that it does not exist, is not a
// directory, why it cannot be opened or read, or that it is the working
// directory itself (whatever path leads there: a link, "..", the chooser).
QString targetHint(const std::string& targetDir, const std::string& workDir = {});

} // namespace twinlook
