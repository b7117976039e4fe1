// The tick clock and sleeping: the system's, and a scripted one for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Services.h"

class SystemClock : public IClock {
public:
    uint32_t TickCount() override;
    void Sleep(int32_t ms) override;  // a negative or zero time does not wait
};

// Time moves only when a test advances it or something sleeps.
class ScriptedClock : public IClock {
public:
    uint32_t Now = 0;
    std::vector<int32_t> Sleeps;
    bool Instant = false;  // sleeps advance Now but take no time, as --fast's
    uint32_t TickCount() override { return Now; }
    void Sleep(int32_t ms) override {
        Sleeps.push_back(ms);
        if (ms > 0) Now += static_cast<uint32_t>(ms);
    }
    bool SleepTakesTime() const override { return !Instant; }
};

// For --fast: sleeping takes no time, the tick count is the system's.
class FastClock : public SystemClock {
public:
    void Sleep(int32_t) override {}
    bool SleepTakesTime() const override { return false; }
};
