// Short notices for the player.
#include "platform/Notices.h"

#include <iostream>
#include <utility>

namespace {

// Holds the one sink that Notice and SetNoticeSink share; being a function-local static, it
// exists, still empty, even for calls made during static initialisation.
std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void Notice(const std::string& text) {
    std::cerr << "kessary: " << text << "\n";
    if (Sink()) Sink()(text);
}

void SetNoticeSink(std::function<void(const std::string&)> sink) {
    Sink() = std::move(sink);
}
