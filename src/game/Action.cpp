// Actions (the fixed records of an event's behaviour) and action lists.
#include "game/Action.h"

#include "platform/TextFile.h"

void CAction::Reset() {
    Kind = 0;
    AppliesTo = -1;
    Relative = 1;
    Arg1.clear();
    Arg2.clear();
    Arg1Tokens.Clear();
    Arg2Tokens.Clear();
    ObjectArg = 1;
}

void CAction::Read(TextReader& f) {
    Reset();
    Kind = f.ReadInteger();
    AppliesTo = f.ReadInteger();
    Relative = f.ReadInteger();
    // The three numbers share a line, each argument text has its own, and ObjectArg closes the
    // record, so reads and line steps must stay in this order.
    f.NextLine();
    Arg1 = f.ReadText();
    f.NextLine();
    Arg2 = f.ReadText();
    f.NextLine();
    ObjectArg = f.ReadInteger();
    f.NextLine();
    Arg1Tokens.Scan(Arg1);
    Arg2Tokens.Scan(Arg2);
    f.CheckTokens(Arg1Tokens.Count() + Arg2Tokens.Count());
}

void CActionList::Read(TextReader& f) {
    Clear();
    int32_t n = f.ReadInteger();
    f.NextLine();
    // Checked before the loop, since n decides how many actions are allocated; zero leaves the
    // list empty.
    f.CheckCount(n, "actions");
    for (int32_t i = 0; i < n; ++i) {
        auto action = std::make_unique<CAction>();
        action->Read(f);
        Items.push_back(std::move(action));
    }
}
