/*
 * Escapes names for messages and turns a failed output stream into the trouble status.
 */
#include "cli/messages.h"

#include "cli/cli.h"

#include <cerrno>
#include <ostream>

namespace twinlook {

std::string shownName(std::string_view name) {
    return name.empty() ? std::string("''") : escapeName(name);
}

std::string quoted(std::string_view text) {
    std::string q(1, '\'');
    q += escapeName(text);
    q += '\'';
    return q;
}

int flushed(std::ostream& out, std::ostream& err, int status) {
    out.flush();
    if (out) {
        return status;
    }
    // Saved before anything goes to err, as that output may itself change errno; 0 leaves the
    // message without a reason.
    const int error = errno;
    err << kProgram << "write error";
    if (error != 0) {
        err << ": " << reasonText(error);
    }
    err << '\n';
    return kExitTrouble;
}

} // namespace twinlook
