// Names of the script language: cut at the last point, and what the part after it means.
#include <gtest/gtest.h>

#include <string>

#include "lang/Names.h"

namespace {

// Runs two tables, one through CutName and one through ClassifyName. CutName returns whether the
// text has a point and fills both parts either way. ClassifyName takes one such part and gives an
// instance field, a game variable or neither.
TEST(Names, CutAtTheLastPoint) {
    struct Case {
        std::string Written;
        bool HasPrefix;
        std::string Prefix;
        std::string Name;
    };
    const Case cases[] = {
        {"x", false, "", "x"},       {"ball.x", true, "ball", "x"}, {"a.b.c", true, "a.b", "c"},
        {"ball.", true, "ball", ""}, {".x", true, "", "x"},         {"", false, "", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start with a leftover text, so an untouched prefix would show: "x" must
        // give an empty prefix, not "old".
        std::string prefix = "old", name = "old";
        EXPECT_EQ(CutName(c.Written, prefix, name), c.HasPrefix) << c.Written;
        EXPECT_EQ(prefix, c.Prefix) << c.Written;
        EXPECT_EQ(name, c.Name) << c.Written;
    }
}

TEST(Names, FieldsAndGameVariablesByExactText) {
    struct Case {
        std::string Name;
        InstanceField Field;
        GameVariable Game;
    };
    const Case cases[] = {
        {"x", InstanceField::X, GameVariable::None},
        {"bb_b", InstanceField::BBBottom, GameVariable::None},
        {"object", InstanceField::Object, GameVariable::None},
        {"score", InstanceField::None, GameVariable::Score},
        {"back_vspeed", InstanceField::None, GameVariable::BackVSpeed},
        {"X", InstanceField::None, GameVariable::None},
        {"Score", InstanceField::None, GameVariable::None},
        {"x ", InstanceField::None, GameVariable::None},
        {"ball.x", InstanceField::None, GameVariable::None},
        {"", InstanceField::None, GameVariable::None},
    };
    for (const Case& c : cases) {
        // The whole text is matched, so a dotted name must be cut first: "ball.x" gives neither
        // kind, while "x" gives InstanceField::X.
        const NameClass found = ClassifyName(c.Name);
        EXPECT_EQ(found.Field, c.Field) << c.Name;
        EXPECT_EQ(found.Game, c.Game) << c.Name;
    }
}

}  // namespace
