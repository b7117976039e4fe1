// Tests of the variable list: replacing values, exact names, clearing, lookups by key.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lang/Values.h"

namespace {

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
    EXPECT_EQ(got.Number, 0);
    EXPECT_EQ(got.Text, "x");
}

TEST(VariableList, NamesAreExact) {
    CVariableList list;
    RValue v;
    for (const char* name : {"A", "a", ""}) {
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

// Lookups by key see the same variables as lookups by name; a hint that has gone stale (the
// list cleared and refilled in another order) still finds the right one.
TEST(VariableList, KeysFindWhatNamesFind) {
    const NameKey a = InternName("a");
    const NameKey b = InternName("b");
    EXPECT_EQ(InternName(std::string("a")), a);
    EXPECT_NE(a, b);

    CVariableList list;
    uint32_t hintA = 0;
    uint32_t hintB = 0;
    EXPECT_EQ(list.Find(a, hintA), nullptr);
    list.SetValue(a, RValue{kindNumber, 1, ""}, hintA);
    list.SetValue("b", RValue{kindText, 0, "x"});
    ASSERT_NE(list.Find(b, hintB), nullptr);
    EXPECT_EQ(list.Find(b, hintB)->Text, "x");
    EXPECT_EQ(hintB, 1u);
    list.SetValue(b, RValue{kindNumber, 2, ""}, hintB);
    EXPECT_EQ(list.Count(), 2);
    RValue got;
    ASSERT_TRUE(list.GetValue("b", got));
    EXPECT_EQ(got.Kind, kindNumber);
    EXPECT_EQ(got.Number, 2);

    list.Clear();
    list.SetValue("b", RValue{kindNumber, 20, ""});
    EXPECT_EQ(list.Find(a, hintA), nullptr);
    ASSERT_NE(list.Find(b, hintB), nullptr);
    EXPECT_EQ(list.Find(b, hintB)->Number, 20);
    EXPECT_EQ(hintB, 0u);
    list.SetValue(a, RValue{kindNumber, 10, ""}, hintA);
    EXPECT_EQ(list.Count(), 2);
    ASSERT_TRUE(list.GetValue("a", got));
    EXPECT_EQ(got.Number, 10);
}

}  // namespace
