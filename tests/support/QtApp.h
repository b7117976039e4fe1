// A Qt application object for tests that build widgets or text documents.
#pragma once

// Creates the process's QApplication on first use (offscreen when no platform is set).
void EnsureQtApplication();
