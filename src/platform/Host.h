// What the game asks of the main window. The shell implements it.
//
// Threads: the GUI thread owns every piece of game data (the lists, the globals, the room
// bitmap). The run thread only paces: it calls Synchronize to have GameStart, DoStep,
// RoomChange, GameEnd and Stop carried out on the GUI thread and waits for each.
#pragma once

#include <functional>
#include <string>

class Bitmap;

class IGameHost {
public:
    virtual ~IGameHost() = default;
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    // Shows the room bitmap; when it looks as the room shown, it takes the shown pixels.
    virtual void PresentRoom(Bitmap& room) = 0;
    virtual void Stop() = 0;                           // the main window's Stop control
    virtual void ArmKillTimer() = 0;                   // from the run thread: post, don't touch
    virtual void ShowGameInfo() = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual bool IsKeyHeld(int virtualKey) = 0;
    // Runs fn on the GUI thread and waits for it (from the run thread).
    virtual void Synchronize(const std::function<void()>& fn) = 0;
};
