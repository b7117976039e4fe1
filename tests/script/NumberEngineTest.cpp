// The number engine: where its programs are bounded or give up, code still runs as the
// token walk runs it.
#include <string>

#include "support/WalkComparison.h"

namespace {

class NumberEngineTest : public WalkComparison {};

// Long chains, where number programs are bounded and a failing part is remembered: past
// the bound, with a text or an error at the bottom, and right-nested past the stack.
TEST_F(NumberEngineTest, LongChainsRunAsTheWalkRunsThem) {
    const std::string signs(270, '-'), nots(9, '!');
    std::string rightNested, closing;
    for (int i = 0; i < 40; ++i) {
        rightNested += "a + (";
        closing += ")";
    }
    for (const std::string& code : {
             "x := " + signs + "a",
             "x := " + signs + "t",
             "x := " + signs + "(a * 2 + " + signs + "b)",
             "x := " + std::string(310, '-') + "1",
             "x := " + nots + "(a - t) + " + signs + "(a * 3 - 1)",
             "x := " + rightNested + "1" + closing,
             "x := " + rightNested + "t" + closing,
         })
        ExpectSameAsWalk(code);
}

}  // namespace
