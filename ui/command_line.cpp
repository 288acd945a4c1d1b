#include "ui/command_line.h"

#include "core/files/file_services.h"
#include "twinlook_info.h"

#include <QCommandLineParser>

namespace twinlook {

namespace {

// The manual pages are installed where there are manual pages.
#ifdef _WIN32
constexpr const char* kSeeAlso = "";
#else
constexpr const char* kSeeAlso = "See twinlook(1) and twinlook-cli(1).\n";
#endif

QString helpText() {
    return QStringLiteral(
               "Usage: twinlook [OPTION]... [DIR [TARGET]]\n"
               "  or:  twinlook [OPTION]... FILE... [TARGET]\n"
               "Open Twinlook's window in DIR (the current directory by default). It lists\n"
               "the directory's .dat files (every file, if there is none) and, on COMPARE,\n"
               "compares each line by line with its namesake in the %1 subdirectory, in\n"
               "TARGET or in the target directory chosen in the window, and shows the files\n"
               "that differ, the files that are the same and the files without a copy.\n"
               "FILEs of one folder are selected as OPEN FILES selects them.\n"
               "\n"
               "  -h, --help     display this help and exit\n"
               "  -V, --version  output version information and exit\n"
               "\n"
               "Qt's own options, such as -platform or -style, are accepted; any other\n"
               "option is ignored. twinlook-cli runs the same comparison without a window.\n"
               "Exit status is 0, or 2 for a DIR, TARGET or FILE that will not do.\n")
               .arg(QStringLiteral("temp") + QLatin1Char(kSeparator)) +
           QLatin1StringView(kSeeAlso);
}

QString versionText() {
    return QStringLiteral("twinlook (Twinlook) %1\n%2")
        .arg(QLatin1StringView(kVersion), QLatin1StringView(kVersionNotice));
}

} // namespace

std::optional<QString> commandLineAnswer(const QStringList& arguments) {
    QCommandLineParser parser;
    // One dash or two name the same option, so Qt's own "-reverse" or
    // "-platform" never reads as a bundle of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    // -V as twinlook-cli has it; -v, which earlier versions took, still works.
    const QCommandLineOption version(
        {QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    // Unknown options are not errors here: they belong to Qt or are ignored.
    parser.parse(arguments);
    for (const QString& name : parser.optionNames()) {
        if (help.names().contains(name)) {
            return helpText();
        }
        if (version.names().contains(name)) {
            return versionText();
        }
    }
    return std::nullopt;
}

std::optional<QString> missingDisplay(const QStringList& arguments,
                                      const QProcessEnvironment& environment) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!environment.value(QString::fromLatin1(name)).isEmpty()) {
            return std::nullopt;
        }
    }
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")) ||
            argument.startsWith(QLatin1String("--platform="))) {
            return std::nullopt;
        }
    }
    return QStringLiteral("twinlook: no display to open the window on (DISPLAY is not set)\n");
#else
    // The desktop is always there.
    static_cast<void>(arguments);
    static_cast<void>(environment);
    return std::nullopt;
#endif
}

} // namespace twinlook
