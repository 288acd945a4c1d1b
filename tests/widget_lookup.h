// Widget lookups for the window tests: a control that is not there fails the
// test with its name, where a null pointer would crash the whole test program.
#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace twinlook::testing {

struct MissingWidget : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The child of in named name; throws MissingWidget, which the test runner
// reports as a failure of the test, when there is none.
template <class Control> Control* findControl(const QObject* in, const char* name) {
    if (in == nullptr) {
        throw MissingWidget(std::string("no window to hold ") + name);
    }
    auto* control = in->findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr) {
        throw MissingWidget(std::string("no control named ") + name);
    }
    return control;
}

} // namespace twinlook::testing
