// A virtual X server of a test's own, for plays in a real window.
#pragma once

#include <sys/types.h>

#include <string>

// Starts Xvfb on a free display (it picks the number and says it when it is ready to take
// clients) and ends it when the object goes.
class XvfbServer {
public:
    // screen: WIDTHxHEIGHTxDEPTH of its one screen.
    explicit XvfbServer(const std::string& screen = "640x480x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    // Whether an Xvfb program is on the PATH at all.
    static bool Installed();
    // ":N" once the server runs, "" when it could not be started.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
