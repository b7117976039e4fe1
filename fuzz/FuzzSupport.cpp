// Shared set-up of the fuzz targets.
#include "FuzzSupport.h"

#include <QGuiApplication>
#include <cstdlib>

#include "runtime/WorldBuiltins.h"

void SetUpFuzzing() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "kessary_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Qt's readers warn about every broken picture; printing that costs more than the
    // decoding. Fatal messages still end the process.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    RegisterWorldBuiltins();
}

// Caches that fontconfig and D-Bus keep until the process ends are not our leaks: the same
// library frames the tests leave out, and only those.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libdbus-1\n";
}
