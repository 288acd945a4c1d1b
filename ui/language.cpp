#include "ui/language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace twinlook {

QTranslator* installTranslation(const QLocale& locale) {
    // Owned by the application, which keeps using it for every tr().
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Tried in the order of the locale's languages (ja_JP, ja, ...); the
    // translations are compiled in as :/i18n/twinlook_ja.qm and so on.
    if (!translator->load(locale, QStringLiteral("twinlook"), QStringLiteral("_"),
                          QStringLiteral(":/i18n"))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace twinlook
