// The system tick clock.
#include "platform/Clock.h"

#include <chrono>
#include <thread>

uint32_t SystemClock::TickCount() {
    using namespace std::chrono;
    // Setting the system's time does not disturb this count; the cast keeps its low 32 bits, so it
    // wraps to 0 after about 49.7 days.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::Sleep(int32_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
