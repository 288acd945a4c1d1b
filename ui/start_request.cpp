/*
 * Turns the command line into the folders and files the window opens with. positionalArguments
 * drops the options and their values, and startRequest looks each remaining name up in the file
 * system, splits off a trailing target and decides between a folder and a list of files. The first
 * problem found ends the work with its text in error; fields filled before it keep their values,
 * so error has to be looked at before the others.
 */
#include "ui/start_request.h"

#include "core/files/path_rules.h"
#include "ui/look.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace twinlook {

namespace {

// The options that take a value, Qt's own as QGuiApplication and
// QApplication read them, and the rules' (ui/command_line.h): their values
// are no folders of ours.
constexpr const char* kValueOptions[] = {"I",
                                         "ignore-matching-lines",
                                         "line-ends",
                                         "absolute-tolerance",
                                         "relative-tolerance",
                                         "include",
                                         "exclude",
                                         "x",
                                         "platform",
                                         "platformpluginpath",
                                         "platformtheme",
                                         "plugin",
                                         "qwindowgeometry",
                                         "qwindowicon",
                                         "qwindowtitle",
                                         "style",
                                         "stylesheet",
                                         "display",
                                         "geometry",
                                         "session",
                                         "qmljsdebugger",
                                         "title",
                                         "name"};

// Relative names are taken from the current directory, so a later change of it does not alter the
// result. Symbolic links are kept as named; only "." and ".." are folded: "a/../b" in /home/u
// gives /home/u/b.
QString absoluteNative(const QString& argument) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()));
}

QString quoted(const QString& path) {
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

} // namespace

QStringList positionalArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    // Without this mode "-platform" would be read as the short options p, l, a and so on, and its
    // value would be left over as a folder.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name : kValueOptions) {
        // The value name, not empty, is what makes the option take the next argument: "-style
        // windows DIR" leaves only DIR.
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    }
    // Unknown options are left alone, as the window has always done.
    parser.parse(arguments);
    QStringList positional = parser.positionalArguments();
#ifdef _WIN32
    // Left in, it would be looked up as a file name and refused by startRequest.
    positional.removeAll(QStringLiteral("/?"));
#endif
    return positional;
}

StartRequest startRequest(const QStringList& positional) {
    StartRequest request;
    // No arguments is no error: every field stays empty.
    if (positional.isEmpty()) {
        return request;
    }
    // Each argument a folder or a file, or bad.
    std::vector<QFileInfo> infos;
    for (const QString& argument : positional) {
        const QFileInfo info(argument);
        // A symbolic link whose target is gone also counts as not existing.
        if (!info.exists()) {
            request.error = quoted(argument) + QStringLiteral(": No such file or directory");
            return request;
        }
        // Devices, sockets and the like end here.
        if (!info.isDir() && !info.isFile()) {
            request.error = quoted(argument) + QStringLiteral(": neither a folder nor a file");
            return request;
        }
        infos.push_back(info);
    }
    // A folder last after others is the TARGET.
    const bool target = infos.size() > 1 && infos.back().isDir();
    // A single folder is not a target but the folder to work in. Only infos loses its last
    // element; positional keeps the target at its end, so the indexes of the two still agree for
    // what remains.
    if (target) {
        request.targetDir = toNativeBytes(absoluteNative(positional.back()));
        infos.pop_back();
    }
    const auto given = static_cast<qsizetype>(infos.size());
    if (infos.front().isDir()) {
        // For folders A B C, C is the target and B is named as the one too many. For A f.txt no
        // target was split off, and f.txt is named because it is no folder.
        if (infos.size() > 1) {
            request.error =
                target
                    ? quoted(positional[1]) + QStringLiteral(": one folder and one target at most")
                    : quoted(positional.back()) + QStringLiteral(": the target must be a folder");
            return request;
        }
        request.workDir = toNativeBytes(absoluteNative(positional.front()));
        return request;
    }
    // FILEs: all of one folder, as the file-open dialog picks them.
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(infos.front().absolutePath()));
    for (qsizetype i = 0; i < given; ++i) {
        const QFileInfo& info = infos[static_cast<std::size_t>(i)];
        // Reached for "a.txt D b.txt", and for "a.txt D E", where E is the target and D is left
        // among the files.
        if (info.isDir()) {
            request.error = quoted(positional[i]) +
                            QStringLiteral(": a folder among files (the target comes last)");
            return request;
        }
        const QString in = QDir::toNativeSeparators(QDir::cleanPath(info.absolutePath()));
        // Both sides are absolute and cleaned, so "d/a.txt" and "./d/b.txt" agree.
        if (!sameNames(toNativeBytes(in), toNativeBytes(folder))) {
            // One arg call with four texts fills the places in a single pass, so a "%2" within a
            // file name is not taken for a place.
            request.error = QStringLiteral("the files must be of one folder: %1 is in %2, %3 in %4")
                                .arg(quoted(positional.front()), quoted(folder),
                                     quoted(positional[i]), quoted(in));
            return request;
        }
        request.files.push_back(toNativeBytes(absoluteNative(positional[i])));
    }
    request.workDir = toNativeBytes(folder);
    return request;
}

QString badArgumentsText(const QString& error) {
    return QStringLiteral("twinlook: %1\nTry 'twinlook --help' for more information.\n").arg(error);
}

bool asksForWindowsHelp(const QStringList& arguments) {
#ifdef _WIN32
    // The first argument is the program's own name and is passed over. Elsewhere "/?" is an
    // ordinary path.
    return arguments.mid(1).contains(QStringLiteral("/?"));
#else
    static_cast<void>(arguments);
    return false;
#endif
}

} // namespace twinlook
