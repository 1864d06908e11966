/*
 * Tests JBitSet against fixed expectations and against a std::vector<bool> model, with sizes 0, 1
 * and on either side of 32 and 64. The aim is that bits past the size never show in Count, Any or
 * All after whole-set Set, Reset or Flip. Resize is checked to clear every bit, whether it grows,
 * shrinks or keeps the size. An empty set counts as All and None at once.
 */
#include <corekit/JBitSet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

enum class WholeOp
{
    Set,
    Reset,
    Flip
};

// Maps the enum to the whole-set call, so a table of cases can name the operation.
void Apply(JBitSet& bits, WholeOp op)
{
    switch (op) {
    case WholeOp::Set:
        bits.Set();
        break;
    case WholeOp::Reset:
        bits.Reset();
        break;
    case WholeOp::Flip:
        bits.Flip();
        break;
    }
}

// Compares every bit, then each counting query, against the model's count of ones. Its fatal
// assertions leave only this helper, so callers check HasFatalFailure-free flow by continuing
// after a mismatch.
void ExpectSame(const JBitSet& bits, const std::vector<bool>& model, const std::string& where)
{
    size_t ones = size_t(std::count(model.begin(), model.end(), true));
    for (size_t p = 0; p < model.size(); ++p)
        ASSERT_EQ(bits.Test(p), model[p]) << where << " bit " << p;
    ASSERT_EQ(bits.Count(), ones) << where;
    ASSERT_EQ(bits.Any(), ones > 0) << where;
    ASSERT_EQ(bits.None(), ones == 0) << where;
    ASSERT_EQ(bits.All(), ones == model.size()) << where;
}

} // namespace

TEST(JBitSet, WholeSetOperationsKeepBitsAboveTheSizeClear)
{
    struct Case
    {
        size_t size;
        WholeOp op;
        size_t count;
        bool all;
    };
    // A size of 0 gives All true after any operation, since no bit is clear. Flip on 31 bits
    // giving exactly 31 shows the unused bits above the size stay clear, and Reset on 33 gives 0
    // with All false.
    const Case cases[] = {
        {32, WholeOp::Set, 32, true},   {33, WholeOp::Set, 33, true}, {64, WholeOp::Flip, 64, true},
        {31, WholeOp::Flip, 31, true},  {65, WholeOp::Set, 65, true}, {1, WholeOp::Flip, 1, true},
        {33, WholeOp::Reset, 0, false}, {0, WholeOp::Set, 0, true},   {0, WholeOp::Flip, 0, true},
        {0, WholeOp::Reset, 0, true},
    };
    for (const Case& c : cases) {
        JBitSet bits(c.size);
        Apply(bits, c.op);
        EXPECT_EQ(bits.Count(), c.count) << "size " << c.size;
        EXPECT_EQ(bits.All(), c.all) << "size " << c.size;
        EXPECT_EQ(bits.Any(), c.count > 0) << "size " << c.size;
    }
}

TEST(JBitSet, SingleBitThenResizeClears)
{
    JBitSet bits(5);
    bits.Set(4);
    EXPECT_TRUE(bits.Test(4));
    EXPECT_EQ(bits.Count(), 1u);
    EXPECT_TRUE(bits.Any());
    EXPECT_FALSE(bits.None());

    // Growing from 5 to 10 bits clears bit 4 too: Resize does not keep old bits.
    bits.Resize(10);
    EXPECT_FALSE(bits.Test(4));
    EXPECT_EQ(bits.Count(), 0u);
    EXPECT_TRUE(bits.None());
}

TEST(JBitSet, ResizeClearsBitsThatExistedBefore)
{
    JBitSet bits(40);
    bits.Set();
    // Shrinking 40 set bits to 20 also clears them. Flip then gives exactly 20, not 40, so nothing
    // from the old upper 20 bits lingers.
    bits.Resize(20);
    EXPECT_EQ(bits.Count(), 0u);
    bits.Flip();
    EXPECT_EQ(bits.Count(), 20u);
    bits.Resize(70);
    EXPECT_EQ(bits.Count(), 0u);
}

TEST(JBitSet, EmptySetHasNothingToChange)
{
    JBitSet bits;
    bits.Set();
    bits.Flip();
    bits.Reset();
    EXPECT_FALSE(bits.Any());
    EXPECT_TRUE(bits.None());
    EXPECT_EQ(bits.Count(), 0u);
    EXPECT_TRUE(bits.All());
}

TEST(JBitSet, RandomOperationsMatchVectorOfBool)
{
    // The fixed seed makes every run take the same operation sequence, so a failure names a step
    // that can be replayed.
    std::mt19937 random(20261214);
    for (size_t size : {0, 31, 32, 33, 64, 65}) {
        JBitSet bits(size);
        std::vector<bool> model(size, false);
        ExpectSame(bits, model, "fresh " + std::to_string(size));
        for (int step = 0; step < 3000; ++step) {
            // Mostly single bits, so that whole-set operations meet mixed words.
            if (size > 0 && random() % 10 < 8) {
                size_t pos = random() % size;
                switch (random() % 3) {
                case 0:
                    bits.Set(pos);
                    model[pos] = true;
                    break;
                case 1:
                    bits.Reset(pos);
                    model[pos] = false;
                    break;
                default:
                    bits.Flip(pos);
                    model[pos] = !model[pos];
                    break;
                }
            } else {
                switch (random() % 4) {
                case 0:
                    bits.Set();
                    model.assign(size, true);
                    break;
                case 1:
                    bits.Reset();
                    model.assign(size, false);
                    break;
                case 2:
                    bits.Flip();
                    model.flip();
                    break;
                default:
                    // Resize to the same size still clears every bit, which the model mirrors with
                    // assign.
                    bits.Resize(size);
                    model.assign(size, false);
                    break;
                }
            }
            ExpectSame(bits, model, "size " + std::to_string(size) + " step " + std::to_string(step));
        }
    }
}
