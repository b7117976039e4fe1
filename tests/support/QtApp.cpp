// A Qt application object for tests that build widgets or text documents.
#include "support/QtApp.h"

#include <QApplication>
#include <QFont>
#include <cstdlib>

void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kessary_tests";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: widgets of one test may outlive it otherwise.
    new QApplication(argc, argv);
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
}
