// The kinds of action: one descriptor per kind says how a list runs it and what it reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CAction;
class CInstance;

enum class ActionKind : int32_t {
    RandomDirection = 101,
    ReverseHorizontal = 102,
    ReverseVertical = 103,
    JumpTo = 104,
    JumpRandom = 105,
    SetHSpeed = 111,
    SetVSpeed = 112,
    SetAlarm = 201,
    Create = 311,
    Destroy = 312,
    Change = 313,
    DestroyAt = 321,
    PlaySound = 401,
    ShowMessage = 411,
    SetScore = 421,
    ShowHighScores = 431,
    GotoRoom = 501,
    EndGame = 511,
    Sleep = 521,
    Exit = 601,
    IfFree = 701,
    IfCount = 702,
    IfMeeting = 703,
    IfLeftButton = 711,
    IfRightButton = 712,
    IfNoButton = 713,
    IfQuestion = 721,
    IfExpression = 801,
    ExecuteCode = 811,
    BeginBlock = 901,
    EndBlock = 902,
};

// How a list runs an action: exit ends the list; commands and questions run for self, or
// for whoever the action applies to; a false question skips what it governs.
enum class ActionGroup { Exit, SelfCommand, SelfQuestion, TargetQuestion, TargetCommand };

// What an action's two arguments hold.
enum class ActionArguments {
    Text,        // plain texts (or nothing)
    Expression,  // the first is an expression
    Position,    // both are expressions: x and y
    Code,        // the first is code
};

struct ActionDescriptor {
    ActionGroup Group;
    ActionArguments Arguments;
    // Exactly one of these for a known kind; neither for a kind that does nothing.
    void (*Command)(CInstance& self, CInstance& other, CAction& action) = nullptr;
    bool (*Question)(CInstance& self, CInstance& other, CAction& action) = nullptr;
};

namespace detail {
// Kinds are three-digit codes: a table by code finds a descriptor without a search. Inline,
// as every action run looks one up.
constexpr int32_t kActionCodes = 1000;
extern const ActionDescriptor kNoAction;
extern const std::array<const ActionDescriptor*, kActionCodes> kActionsByCode;
}  // namespace detail

// The descriptor of a kind; kinds the game does not know run as commands that do nothing.
inline const ActionDescriptor& DescribeAction(int32_t kind) {
    if (kind < 0 || kind >= detail::kActionCodes) return detail::kNoAction;
    return *detail::kActionsByCode[static_cast<std::size_t>(kind)];
}
// Whether the kind is one of the known ones.
bool IsKnownAction(int32_t kind);
