// The game commands: what built-ins and actions do to the game's world.
#pragma once

#include <cstdint>
#include <string>

class CInstance;

void DestroyInstance(CInstance& inst);
void DestroyInstances(CInstance& self, CInstance& other, int32_t which);
void DestroyAt(double x, double y);
// newObject must be a number of TheObjects; the which- and point-forms check it.
void ChangeInstance(CInstance& inst, int32_t newObject);
void ChangeInstances(CInstance& self, CInstance& other, int32_t which, int32_t newObject);
void ChangeAt(CInstance& self, CInstance& other, int32_t newObject, double x, double y);
void CreateInstance(CInstance& self, CInstance& other, int32_t object, double x, double y);
void MoveRandomInstance(CInstance& inst);
void MoveRandom(CInstance& self, CInstance& other, int32_t which);
int32_t CountInstances(CInstance& self, CInstance& other, int32_t object);
bool NothingAt(double x, double y);
bool ObjectAt(CInstance& self, CInstance& other, int32_t object, double x, double y);
bool IsFree(CInstance& self, double x, double y);
bool IsEmpty(CInstance& self, double x, double y);
bool IsMeeting(CInstance& self, CInstance& other, int32_t object, double x, double y);
void GotoRoom(int32_t n);
void EndGame();
void SetScore(int32_t n);
void SleepFor(int32_t ms);
void PlayGameSound(int32_t n);
void ShowGameMessage(const std::string& text);
bool ShowQuestion(const std::string& text);
int32_t GetInteger(const std::string& prompt, int32_t defaultValue);
std::string GetString(const std::string& prompt, const std::string& defaultValue);
bool CheckKey(int32_t key);
void SetCursorVisible(bool visible);

// A random integer r with 0 <= r < n (n >= 1) from the game's generator.
int32_t RandomBelow(int32_t n);
// A text holding a decimal integer with an optional sign (blanks around it allowed).
bool TextToInteger(const std::string& text, int32_t& value);
