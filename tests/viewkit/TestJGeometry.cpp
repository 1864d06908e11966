/*
 * Checks JRect, whose edges are inclusive so width is right - left + 1, together with its empty
 * default, union, intersection and the plain and proper forms of Contains; then checks JColor's
 * channel order and its four-byte pixel layout.
 */
#include <viewkit/JColor.h>
#include <viewkit/JGeometry.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// The default rectangle is the empty one: it is not valid and has zero size.
const JRect Empty;
const JRect A{2, 3, 12, 8};

TEST(JGeometry, EmptyRectangleIsNotValidAndHasNoSize)
{
    EXPECT_FALSE(Empty.IsValid());
    EXPECT_EQ(Empty.Width(), 0);
    EXPECT_EQ(Empty.Height(), 0);
    EXPECT_TRUE(A.IsValid());
    // With inclusive edges, A is 12 - 2 + 1 = 11 wide and 8 - 3 + 1 = 6 high.
    EXPECT_EQ(A.Width(), 11);
    EXPECT_EQ(A.Height(), 6);
}

TEST(JGeometry, EmptyRectangleAgainstValidOne)
{
    for (JPoint p : {JPoint{0, 0}, JPoint{-1, -1}, JPoint{0, -1}, JPoint{-1, 0}})
        EXPECT_FALSE(Empty.Contains(p)) << p.x << "," << p.y;
    // An empty side leaves a union unchanged and makes an intersection empty, in either order.
    EXPECT_EQ(A | Empty, A);
    EXPECT_EQ(Empty | A, A);
    EXPECT_EQ(A & Empty, Empty);
    EXPECT_EQ(Empty & A, Empty);
    EXPECT_FALSE(A.Intersects(Empty));
    EXPECT_FALSE(Empty.Intersects(A));
    EXPECT_FALSE(A.Contains(Empty));
}

TEST(JGeometry, UnionOfTwoInvalidIsTheArgument)
{
    const JRect other{5, 5, 1, 1};
    // With both sides invalid (other has left > right), the union returns the argument as it is.
    EXPECT_EQ(Empty | other, other);
}

TEST(JGeometry, SharedEdgePixelIntersects)
{
    // r1 ends at pixel 9 and r2 starts there, so they share the one pixel (9, 9); a rectangle
    // starting at x 10 only touches r1 and does not intersect it.
    const JRect r1{0, 0, 9, 9}, r2{9, 9, 20, 20};
    EXPECT_TRUE(r1.Intersects(r2));
    EXPECT_EQ(r1 & r2, (JRect{9, 9, 9, 9}));
    EXPECT_EQ(r1 | r2, (JRect{0, 0, 20, 20}));
    EXPECT_FALSE(r1.Intersects(JRect{10, 0, 12, 9}));
    EXPECT_EQ(r1 & (JRect{10, 0, 12, 9}), Empty);
}

TEST(JGeometry, ContainsPoint)
{
    struct Case
    {
        JRect rect;
        JPoint point;
        bool plain;
        bool proper;
    };
    // The plain test counts edge pixels and the proper one only interior pixels; the one-pixel {3,
    // 3, 3, 3} holds its pixel plainly but has no interior.
    const Case cases[] = {
        {{0, 0, 9, 9}, {0, 5}, true, false},  {{0, 0, 9, 9}, {1, 5}, true, true},
        {{0, 0, 9, 9}, {9, 9}, true, false},  {{0, 0, 9, 9}, {10, 5}, false, false},
        {{9, 9, 0, 0}, {5, 5}, true, true},   {{9, 0, 0, 9}, {0, 3}, true, false},
        {{5, 5, 4, 4}, {5, 5}, false, false}, {{3, 3, 3, 3}, {3, 3}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.Contains(c.point, false), c.plain) << c.rect.left << "," << c.rect.right;
        EXPECT_EQ(c.rect.Contains(c.point, true), c.proper) << c.rect.left << "," << c.rect.right;
    }
}

TEST(JGeometry, ContainsRectangle)
{
    const JRect outer{0, 0, 9, 9};
    EXPECT_TRUE(outer.Contains(outer));
    // A rectangle contains itself plainly, but properly it contains only rectangles that stay off
    // its edges.
    EXPECT_FALSE(outer.Contains(outer, true));
    EXPECT_TRUE(outer.Contains(JRect{1, 1, 8, 8}, true));
    EXPECT_FALSE(outer.Contains(JRect{0, 1, 8, 8}, true));
    EXPECT_FALSE(outer.Contains(JRect{1, 1, 10, 8}));
    // Swapped edges are not valid: no swapping for rectangles.
    EXPECT_FALSE((JRect{9, 9, 0, 0}).Contains(JRect{1, 1, 2, 2}));
}

TEST(JGeometry, ColourChannelsAndOrder)
{
    // The integer holds alpha, red, green and blue from the high byte down, while the
    // four-argument constructor takes red, green, blue and alpha.
    const JColor c = 0x80FF4020;
    EXPECT_EQ(c.Alpha(), 0x80);
    EXPECT_EQ(c.Red(), 0xFF);
    EXPECT_EQ(c.Green(), 0x40);
    EXPECT_EQ(c.Blue(), 0x20);
    EXPECT_EQ(JColor(0xFF, 0x40, 0x20, 0x80), c);
    EXPECT_DOUBLE_EQ(c.RedF(), 1.0);
    // Colours order by their 32-bit value, so the alpha byte weighs most.
    EXPECT_LT(JColor(0x00FFFFFF), JColor(0x01000000));
}

// A colour is stored as a bitmap pixel is: one 32-bit word, in memory blue,
// green, red, alpha; so an array of colours is a row of pixels.
TEST(JGeometry, ColourStorageIsAPixel)
{
    static_assert(sizeof(JColor) == 4);
    const JColor row[2] = {0x80FF4020, JColor(0x11, 0x22, 0x33, 0x44)};
    uint8_t bytes[8];
    std::memcpy(bytes, row, sizeof bytes);
    // JColor(0x11, 0x22, 0x33, 0x44) is red 0x11, green 0x22, blue 0x33 and alpha 0x44, so in
    // memory it reads 33 22 11 44.
    const uint8_t expected[8] = {0x20, 0x40, 0xFF, 0x80, 0x33, 0x22, 0x11, 0x44};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << i;
}

} // namespace
