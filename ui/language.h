// The window's language: its texts are written in English, the language of
// their design, and translated by Qt's machinery (tr(), a .ts file per
// language in ui/translations, compiled into the program). The window
// speaks the user's language when there is a translation for it: on Linux
// the one LANGUAGE, LC_ALL, LC_MESSAGES or LANG names, on Windows the
// display language. twinlook-cli and the reports stay English, as GNU tools'
// messages are without a catalogue.
#pragma once

#include <QLocale>

class QTranslator;

namespace twinlook {

// Installs the translation of the window's texts for locale's languages,
// the first there is; English needs none. Returns the translator installed
// (the application owns it), or nullptr. Call once the application exists.
QTranslator* installTranslation(const QLocale& locale = QLocale::system());

} // namespace twinlook
