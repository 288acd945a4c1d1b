/*
 * Builds the texts that tell the user what a listing, a pick of files or a target directory left
 * out or could not read. listingNotice and pickedNotice turn counts, names and error codes into
 * sentences, with the names escaped before they enter the text; targetHint goes to the disk
 * itself. An empty result means there is nothing to tell. asToolTip lays out such a notice as rich
 * text, and it relies on the form given here: a blank line between parts, and sentences split at
 * ": " and ". ".
 */
#include "ui/notices.h"

#include "core/files/file_services.h"
#include "core/tree_selection.h"
#include "selection/open_selection.h"
#include "ui/look.h"

#include <QObject>
#include <QStringList>

#include <cerrno>

namespace twinlook {

namespace {

// The system's words for an error code.
QString reasonOf(int error) {
    return QString::fromStdString(reasonText(error));
}

} // namespace

QString listingNotice(const CompareState& state) {
    QStringList parts;
    if (state.listingError != 0) {
        const QString dir = shownName(state.workDir);
        // No names at all means the listing failed at its start; otherwise the names read before
        // the error remain selected. Both texts fill %1 and %2 in one arg call, so a % in the
        // directory's name is not taken for a placeholder.
        parts << (state.fileNames.empty()
                      ? QObject::tr("The working directory %1 cannot be read: %2.")
                            .arg(dir, reasonOf(state.listingError))
                      : QObject::tr("The working directory %1 could not be read to its end: %2. "
                                    "Only the files listed before that are selected.")
                            .arg(dir, reasonOf(state.listingError)));
    }
    if (state.listingLeftOut > 0) {
        const std::string first = shownName(state.listingFirstLeftOut).toStdString();
        parts << QObject::tr("%1: at start, Twinlook selects the first %2 files of the working "
                             "directory by name. They will not be compared.")
                     .arg(QString::fromStdString(
                         leftOutText(state.listingLeftOut, kMaxSelected, first)))
                     .arg(kMaxSelected);
    }
    if (!state.listingNotices.empty()) {
        // As the command says them, one a line; a tree with many says how many more.
        constexpr std::size_t kShown = 20;
        // With 23 notices the list has 20 lines and then "and 3 more"; with exactly 20 there is no
        // closing line.
        QStringList lines;
        for (std::size_t i = 0; i < state.listingNotices.size() && i < kShown; ++i) {
            lines << fromNativeBytes(
                walkNoticeText(state.workDir, state.listingNotices[i], NonUtf8::Escape));
        }
        if (state.listingNotices.size() > kShown) {
            lines << QObject::tr("and %1 more").arg(state.listingNotices.size() - kShown);
        }
        // Heading and lines are joined by single line breaks, so that they stay one part when the
        // parts are joined by blank lines below.
        parts << (anyUnreadable(state.listingNotices)
                      ? QObject::tr("Some of the tree could not be read; its files are not "
                                    "selected:")
                      : QObject::tr("The tree was walked without these:")) +
                     QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString pickedNotice(std::size_t leftOut, const std::string& firstLeftOut) {
    if (leftOut == 0) {
        return {};
    }
    // An unknown first name reaches leftOutText as an empty string.
    const std::string first =
        firstLeftOut.empty() ? std::string() : shownName(firstLeftOut).toStdString();
    return QObject::tr("%1: OPEN FILES keeps the first %2 of the files picked by name. They will "
                       "not be compared.")
        .arg(QString::fromStdString(leftOutText(leftOut, kMaxPicked, first)))
        .arg(kMaxPicked);
}

// The text is escaped before any tag goes in: a < or & in a file name is then shown as it is,
// while the tags added afterwards still work.
QString asToolTip(const QString& notice) {
    if (notice.isEmpty()) {
        return {};
    }
    // One sentence a line, as a plain tooltip would show all on one line
    // and a rich one wraps to a narrow column.
    QString html = notice.toHtmlEscaped();
    // Blank lines become paragraphs, and the single breaks that remain are kept by
    // white-space:pre. That style is written without a space after its colon, so the next
    // replacement does not cut into the tag.
    html.replace(QStringLiteral("\n\n"), QStringLiteral("</p><p style=\"white-space:pre\">"));
    html.replace(QStringLiteral(": "), QStringLiteral(":<br>"));
    html.replace(QStringLiteral(". "), QStringLiteral(".<br>"));
    return QStringLiteral("<p style=\"white-space:pre\">") + html + QStringLiteral("</p>");
}

// The checks go from the worst to the mildest: opening, looking up a name, then being the working
// directory. The first that applies gives the hint.
QString targetHint(const std::string& targetDir, const std::string& workDir) {
    const Directory dir(targetDir);
    switch (dir.error()) {
    case 0:
        break;
    case ENOENT:
        return QObject::tr("This directory does not exist: every file will be reported as not "
                           "in the target.");
    case ENOTDIR:
        return QObject::tr("This is not a directory: every file will be reported as not in the "
                           "target.");
    default:
        return QObject::tr("This directory cannot be opened: %1: every file will be reported "
                           "as Cannot Read Target.")
            .arg(reasonOf(dir.error()));
    }
    // A directory that opens may still refuse to be looked into (no search
    // permission): its own "." is probed as every name in it would be.
    int error = 0;
    if (dir.probe(".", error) == Probe::Unreadable) {
        return QObject::tr("This directory cannot be read: %1: every file will be reported as "
                           "Cannot Read Target.")
            .arg(reasonOf(error));
    }
    // Both paths are resolved before they are compared, so different spellings of one directory
    // match. If either cannot be resolved, no hint is given.
    if (!workDir.empty()) {
        const FoundPath target = resolveDirectory(targetDir);
        const FoundPath work = resolveDirectory(workDir);
        if (target.error == 0 && work.error == 0 && sameNames(target.path, work.path)) {
            return QObject::tr("This is the working directory itself: every file will be "
                               "compared with itself.");
        }
    }
    return {};
}

} // namespace twinlook
