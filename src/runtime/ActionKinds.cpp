// The kinds of action and what each does.
#include "runtime/ActionKinds.h"

#include <array>
#include <string>

#include "game/Action.h"
#include "game/Instance.h"
#include "platform/Numbers.h"
#include "runtime/GameCommands.h"
#include "script/Interpreter.h"
#include "state/ErrorReport.h"
#include "state/GameState.h"
#include "state/HighScores.h"

namespace {

using enum ActionGroup;
using enum ActionArguments;

double E1(CInstance& self, CInstance& other, CAction& act) {
    return EvaluateExpression(self, other, act.Arg1Tokens, act.Arg1);
}

double E2(CInstance& self, CInstance& other, CAction& act) {
    return EvaluateExpression(self, other, act.Arg2Tokens, act.Arg2);
}

// The position of kinds that take x and y, E1 before E2, relative to self when asked.
void TargetPoint(CInstance& self, CInstance& other, CAction& act, double& x, double& y) {
    x = E1(self, other, act);
    y = E2(self, other, act);
    if (act.Relative == 1) {
        x += self.X;
        y += self.Y;
    }
}

// Directions by keypad digit: +1 is right and down.
constexpr int kDirH[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
// Digit d is found at index d - 1, counted from the bottom left key: 7 gives -1 and -1, up and
// left, while 5 gives 0 and 0, standing still.
constexpr int kDirV[9] = {1, 1, 1, 0, 0, 0, -1, -1, -1};

// choices holds one character for each keypad digit from 1 to 9, with '1' marking a direction that
// may be drawn. "100000001" allows down left and up right.
void RandomDirection(CInstance& self, const std::string& choices) {
    auto chosen = [&](int d) {
        // A text shorter than nine characters leaves the digits beyond its end unmarked instead of
        // reading past it.
        return d <= static_cast<int>(choices.size()) && choices[d - 1] == '1';
    };
    bool any = false;
    for (int d = 1; d <= 9; ++d) any = any || chosen(d);
    // With nothing marked the draw below would never end; self keeps the directions it had.
    if (!any) return;
    int d = 0;
    // Draws again until a marked digit comes up. A lone mark at 5 therefore sets both directions
    // to 0.
    do {
        d = 1 + RandomBelow(9);
    } while (!chosen(d));
    self.HDir = kDirH[d - 1];
    self.VDir = kDirV[d - 1];
}

// The argument is taken as the text of a number, not evaluated as an expression; a text that is no
// integer is reported and no sound is played.
void PlaySoundAction(const std::string& arg) {
    int32_t n = 0;
    if (TextToInteger(arg, n))
        PlayGameSound(n);
    else
        ReportError("Trying to play non-existing sound: " + arg, false);
}

// Adds in 64 bits, because overflow of a signed 32-bit sum is undefined. The cast keeps the low 32
// bits: 2147483647 plus 1 gives -2147483648.
int32_t AddWrapped(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<int64_t>(a) + b);
}

// Only the value 1 counts as relative here, whereas SetAlarm below takes every value but 0.
bool Relative(const CAction& act) {
    return act.Relative == 1;
}

// base + v as a script number becomes an integer. For a whole v of 32 bits the sum is exact
// and its low 32 bits are the wrapped integer sum: no rounding, and no chain of conversions
// through a score that every meeting adds to.
int32_t AddRounded(int32_t base, double v) {
    // A v with a fraction is added before rounding, not after: base 10 and v 2.5 round the sum
    // 12.5.
    int32_t i = 0;
    return IsWholeInt32(v, i) ? AddWrapped(base, i) : RoundToInt32(v + base);
}

struct Entry {
    ActionKind Kind;
    ActionDescriptor Descriptor;
};

// Handlers get (self, other, action); x and y come from the first two arguments.
using A = CAction;
using I = CInstance;

// A row gives the group, the form of the arguments, then the handler of a command or, after a
// nullptr, that of a question, whose return value is the answer. Exit, BeginBlock and EndBlock
// have neither handler, so whoever runs actions must treat them by kind. The order of the rows
// does not matter, since the table below is indexed by Kind; of two rows with one Kind the later
// would win.
constexpr Entry kKinds[] = {
    {ActionKind::RandomDirection,
     {TargetCommand, Text, [](I& self, I&, A& act) { RandomDirection(self, act.Arg1); }}},
    {ActionKind::ReverseHorizontal,
     {TargetCommand, Text, [](I& self, I&, A&) { self.HDir = -self.HDir; }}},
    {ActionKind::ReverseVertical,
     {TargetCommand, Text, [](I& self, I&, A&) { self.VDir = -self.VDir; }}},
    {ActionKind::JumpTo,
     {TargetCommand, Position,
      [](I& self, I& other, A& act) {
          // Both coordinates are worked out before either is stored, so an expression for y that
          // uses the instance's x still sees the old one.
          double x = 0, y = 0;
          TargetPoint(self, other, act, x, y);
          self.X = x;
          self.Y = y;
          // The position is written directly here, so the handler also has to count the change
          // itself.
          ++State.Room.InstanceChanges;
      }}},
    {ActionKind::JumpRandom,
     {TargetCommand, Text, [](I& self, I& other, A&) { MoveRandom(self, other, -1); }}},
    {ActionKind::SetHSpeed,
     {TargetCommand, Expression,
      [](I& self, I& other, A& act) {
          // The argument is evaluated before the current speed is read, so a relative change
          // builds on the speed as it is after the evaluation.
          double v = E1(self, other, act);
          self.HSpeed = Relative(act) ? self.HSpeed + v : v;
      }}},
    {ActionKind::SetVSpeed,
     {TargetCommand, Expression,
      [](I& self, I& other, A& act) {
          double v = E1(self, other, act);
          self.VSpeed = Relative(act) ? self.VSpeed + v : v;
      }}},
    {ActionKind::SetAlarm,
     {TargetCommand, Expression,
      [](I& self, I& other, A& act) {
          int32_t v = RoundToInt32(E1(self, other, act));
          // A negative alarm is not added to but replaced: a relative 30 turns -1 into 30, not 29,
          // and 10 into 40.
          self.Alarm = act.Relative != 0 && self.Alarm >= 0 ? AddWrapped(self.Alarm, v) : v;
      }}},
    {ActionKind::Create,
     {TargetCommand, Position,
      [](I& self, I& other, A& act) {
          // Relative means relative to self, the instance that creates, whatever object is
          // created.
          double x = 0, y = 0;
          TargetPoint(self, other, act, x, y);
          CreateInstance(self, other, act.ObjectArg, x, y);
      }}},
    {ActionKind::Destroy,
     {TargetCommand, Text, [](I& self, I& other, A&) { DestroyInstances(self, other, -1); }}},
    {ActionKind::Change,
     {TargetCommand, Text,
      [](I& self, I& other, A& act) { ChangeInstances(self, other, -1, act.ObjectArg); }}},
    {ActionKind::DestroyAt,
     {TargetCommand, Position,
      [](I& self, I& other, A& act) {
          double x = 0, y = 0;
          TargetPoint(self, other, act, x, y);
          DestroyAt(x, y);
      }}},
    {ActionKind::PlaySound, {SelfCommand, Text, [](I&, I&, A& act) { PlaySoundAction(act.Arg1); }}},
    {ActionKind::ShowMessage,
     {SelfCommand, Text, [](I&, I&, A& act) { ShowGameMessage(act.Arg1); }}},
    {ActionKind::SetScore,
     {SelfCommand, Expression,
      [](I& self, I& other, A& act) {
          double v = E1(self, other, act);
          // A relative value goes through AddRounded, so a whole number is added exactly and wraps
          // at 32 bits; an absolute one is just rounded.
          SetScore(Relative(act) ? AddRounded(State.Play.Score, v) : RoundToInt32(v));
      }}},
    {ActionKind::ShowHighScores,
     {TargetCommand, Text, [](I&, I&, A&) { ShowHighScores(State.Play.Score); }}},
    {ActionKind::GotoRoom,
     {SelfCommand, Expression,
      [](I& self, I& other, A& act) {
          double v = E1(self, other, act);
          // Relative counts from the current room's number: 1 from room 3 asks for room 4.
          GotoRoom(Relative(act) ? AddRounded(State.Room.CurrentRoom, v) : RoundToInt32(v));
      }}},
    {ActionKind::EndGame, {SelfCommand, Text, [](I&, I&, A&) { EndGame(); }}},
    {ActionKind::Sleep,
     {SelfCommand, Expression,
      [](I& self, I& other, A& act) { SleepFor(RoundToInt32(E1(self, other, act))); }}},
    {ActionKind::Exit, {Exit, Text, nullptr, nullptr}},
    {ActionKind::IfFree,
     {TargetQuestion, Position, nullptr,
      [](I& self, I& other, A& act) {
          double x = 0, y = 0;
          TargetPoint(self, other, act, x, y);
          return IsFree(self, x, y);
      }}},
    {ActionKind::IfCount,
     {SelfQuestion, Expression, nullptr,
      [](I& self, I& other, A& act) {
          int32_t count = CountInstances(self, other, act.ObjectArg);
          // The argument is compared without rounding, so 2.5 matches no count. The instances are
          // counted before the argument is evaluated.
          return count == E1(self, other, act);
      }}},
    {ActionKind::IfMeeting,
     {TargetQuestion, Position, nullptr,
      [](I& self, I& other, A& act) {
          double x = 0, y = 0;
          TargetPoint(self, other, act, x, y);
          return IsMeeting(self, other, act.ObjectArg, x, y);
      }}},
    {ActionKind::IfLeftButton,
     {SelfQuestion, Text, nullptr, [](I&, I&, A&) { return State.Input.MouseButton == 1; }}},
    {ActionKind::IfRightButton,
     {SelfQuestion, Text, nullptr, [](I&, I&, A&) { return State.Input.MouseButton == 2; }}},
    {ActionKind::IfNoButton,
     {SelfQuestion, Text, nullptr, [](I&, I&, A&) { return State.Input.MouseButton == 0; }}},
    {ActionKind::IfQuestion,
     {SelfQuestion, Text, nullptr, [](I&, I&, A& act) { return ShowQuestion(act.Arg1); }}},
    {ActionKind::IfExpression,
     {TargetQuestion, Expression, nullptr,
      [](I& self, I& other, A& act) { return IsTrue(RoundToInt32(E1(self, other, act))); }}},
    {ActionKind::ExecuteCode,
     {TargetCommand, Code,
      [](I& self, I& other, A& act) { RunCode(self, other, act.Arg1Tokens, act.Arg1); }}},
    {ActionKind::BeginBlock, {TargetCommand, Text, nullptr, nullptr}},
    {ActionKind::EndBlock, {TargetCommand, Text, nullptr, nullptr}},
};

}  // namespace

// Stands for every code without a row. It is recognised by its address, not by its contents, which
// BeginBlock and EndBlock share.
constexpr ActionDescriptor detail::kNoAction{TargetCommand, Text, nullptr, nullptr};

// Made by the compiler: a look-up needs no guard.
constexpr std::array<const ActionDescriptor*, detail::kActionCodes> detail::kActionsByCode = [] {
    std::array<const ActionDescriptor*, kActionCodes> table{};
    // Every slot is filled first, so that a look-up in the table never yields a null pointer.
    for (const ActionDescriptor*& d : table) d = &kNoAction;
    // The pointers lead into kKinds, which lives as long as the program. A Kind of kActionCodes or
    // more would index past the table, which a constant expression may not do, so the build would
    // stop.
    for (const Entry& e : kKinds) table[static_cast<size_t>(e.Kind)] = &e.Descriptor;
    return table;
}();

// Compares addresses, so BeginBlock and EndBlock are known although their descriptors hold the
// same values as kNoAction.
bool IsKnownAction(int32_t kind) {
    return &DescribeAction(kind) != &detail::kNoAction;
}
