// The run thread (pacing and the game's lifecycle), the step and room drawing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/ImageList.h"

class CRunThread {
public:
    CRunThread();  // starts the thread at once
    ~CRunThread();  // joins

    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    void Suspend();
    void Resume();
    void Join();

    // GUI thread operations; also used directly by tests.
    static void GameStart();
    static void RoomStart(int32_t n);
    static void RoomEnd();
    static void RoomChange();
    static void GameEnd();
    static void DoStep();
    static void DrawRoom();

    static int32_t LastScoreShown;
    static std::unique_ptr<TImageList> BackTiles;

private:
    void Execute();
    std::atomic<bool> terminated_{false};
    std::atomic<bool> suspended_{false};
    std::thread thread_;
};

extern std::unique_ptr<CRunThread> TheRunThread;
