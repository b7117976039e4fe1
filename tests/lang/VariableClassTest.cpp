// Tests of the variable list: replacing values, exact names, clearing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lang/VariableClass.h"

namespace {

// Stores RValues in a CVariableList by name and reads them back with GetValue, which returns
// whether the name was found and fills its output only then. Setting a known name overwrites its
// entry, so Count is the number of different names. Clear empties the list, after which old names
// are misses.
TEST(VariableList, SetReplacesTheWholeValue) {
    CVariableList list;
    RValue one;
    one.Number = 1;
    list.SetValue("a", one);
    RValue text;
    text.Kind = kindText;
    text.Text = "x";
    list.SetValue("a", text);
    EXPECT_EQ(list.Count(), 1);
    RValue got;
    ASSERT_TRUE(list.GetValue("a", got));
    EXPECT_EQ(got.Kind, kindText);
    // The 1 stored first must not survive beside the new text.
    EXPECT_EQ(got.Number, 0);
    EXPECT_EQ(got.Text, "x");
}

TEST(VariableList, NamesAreExact) {
    CVariableList list;
    RValue v;
    for (const char* name : {"A", "a", ""}) {
        // The same v is reused with 1, 2 and 3, so a list that kept references would give 3 for
        // each name.
        v.Number += 1;
        list.SetValue(name, v);
    }
    EXPECT_EQ(list.Count(), 3);
    const std::vector<std::pair<std::string, double>> found = {{"A", 1}, {"a", 2}, {"", 3}};
    for (const auto& [name, number] : found) {
        RValue got;
        ASSERT_TRUE(list.GetValue(name, got)) << name;
        EXPECT_EQ(got.Number, number) << name;
    }
    // A miss leaves the output as it was.
    RValue kept;
    kept.Kind = kindText;
    kept.Number = 7;
    kept.Text = "keep";
    EXPECT_FALSE(list.GetValue("a ", kept));
    EXPECT_EQ(kept.Kind, kindText);
    EXPECT_EQ(kept.Number, 7);
    EXPECT_EQ(kept.Text, "keep");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.GetValue("a", kept));
}

}  // namespace
