#include "core/only_in_target.h"

#include "core/files/file_services.h"
#include "core/files/name_order.h"

#include <limits>

namespace twinlook {

std::vector<std::string> filesOnlyInTarget(const std::string& workDir,
                                           const std::string& targetDir) {
    const Directory work(workDir);
    const Listing datFiles = listDirectory(work, "*.dat", 0);
    // As the startup listing decides: a ".dat" file left out for its device
    // name is still one.
    const bool hasDat = datFiles.leftOut > 0 || !datFiles.deviceNames.empty();
    const Directory target(targetDir);
    Listing listing =
        listDirectory(target, hasDat ? "*.dat" : "*.*", std::numeric_limits<std::size_t>::max());
    std::vector<std::string> only;
    for (std::string& name : listing.names) {
        // A namesake that cannot be probed is still there.
        if (work.probe(name) == Probe::Missing) {
            only.push_back(std::move(name));
        }
    }
    sortNames(only);
    return only;
}

} // namespace twinlook
