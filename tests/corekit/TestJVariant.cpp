/*
 * Tests JVariant, a tagged value whose type is picked by the constructor's argument type, along
 * with its ToString text and its type tests. JSafeVariant is also tested. Built from a JString, it
 * holds the text itself as SafeString, and that text survives copies, moves and self-assignment. A
 * char pointer stays borrowed even in a JSafeVariant.
 */
#include <corekit/JVariant.h>
#include <corekit/JVector.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

TEST(JVariant, ToStringByType)
{
    struct Case
    {
        JVariant value;
        const char* text;
    };
    // Floats print with six decimals. A null char pointer and any bitmap pointer print as "", and
    // a widget prints "Widget" even when null.
    const Case cases[] = {
        {JVariant(), "null"},
        {JVariant(true), "true"},
        {JVariant(false), "false"},
        {JVariant(int32_t(-7)), "-7"},
        {JVariant(int64_t(-3)), "-3"},
        {JVariant(INT64_MIN), "-9223372036854775808"},
        {JVariant(2.5f), "2.500000"},
        {JVariant(-0.125), "-0.125000"},
        {JVariant("abc"), "abc"},
        {JVariant((const char*)nullptr), ""},
        {JVariant((JBitmap*)nullptr), ""},
        {JVariant(reinterpret_cast<JBitmap*>(0x10)), ""},
        {JVariant((JWidget*)nullptr), "Widget"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.ToString(), c.text) << "type " << c.value.GetType();
    // A JSafeVariant built from a JString prints the text it holds.
    EXPECT_EQ(JSafeVariant(JString("owned")).ToString(), "owned");
}

TEST(JVariant, IntegerArgumentsPickIntOrLongByRange)
{
    struct Case
    {
        JVariant value;
        JVariant::Type type;
        int64_t stored;
    };
    // The type follows the argument type's range, not the value. Types that fit in 32 signed bits
    // give Int. Wider types give Long even for small values like long(9). An unsigned 32-bit value
    // like 4000000000u goes to Long because it can exceed int32.
    const Case cases[] = {
        {JVariant(int32_t(-5)), JVariant::Int, -5},
        {JVariant(int(7)), JVariant::Int, 7},
        {JVariant(short(-2)), JVariant::Int, -2},
        {JVariant(uint16_t(65535)), JVariant::Int, 65535},
        {JVariant(uint8_t(200)), JVariant::Int, 200},
        {JVariant('A'), JVariant::Int, 65},
        {JVariant(int64_t(-1) << 40), JVariant::Long, int64_t(-1) << 40},
        {JVariant(long(9)), JVariant::Long, 9},
        {JVariant(-9ll), JVariant::Long, -9},
        {JVariant(4000000000u), JVariant::Long, 4000000000},
        {JVariant(size_t(12)), JVariant::Long, 12},
        {JVariant(uint64_t(1) << 40), JVariant::Long, int64_t(1) << 40},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.value.GetType(), c.type) << c.stored;
        // Reads through the getter that matches the asserted type.
        EXPECT_EQ(c.value.GetType() == JVariant::Int ? c.value.GetInt() : c.value.GetLong(), c.stored);
    }
    EXPECT_EQ(JSafeVariant(size_t(3)).GetType(), JVariant::Long);
    EXPECT_EQ(JSafeVariant(5).GetType(), JVariant::Int);
}

TEST(JVariant, OtherArgumentsPickTheirType)
{
    enum Plain
    {
        First,
        Second
    };
    struct Case
    {
        JVariant value;
        JVariant::Type type;
    };
    const Case cases[] = {
        {JVariant(), JVariant::Null},
        {JVariant(true), JVariant::Bool},
        {JVariant(Second), JVariant::Int},
        {JVariant(1.0f), JVariant::Float},
        {JVariant(1.0), JVariant::Double},
        {JVariant("x"), JVariant::String},
        {JVariant((JBitmap*)nullptr), JVariant::Bitmap},
        {JVariant((JWidget*)nullptr), JVariant::Widget},
        {JSafeVariant("x"), JVariant::String},
        {JSafeVariant(false), JVariant::Bool},
        {JSafeVariant(2.0), JVariant::Double},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.GetType(), c.type);
    // A JString argument gives SafeString, while a char pointer gives String.
    EXPECT_EQ(JSafeVariant(JString("x")).GetType(), JVariant::SafeString);
}

TEST(JVariant, TypeTestsAcceptTheirOwnType)
{
    JVariant text("a");
    JSafeVariant owned(JString("a"));
    // IsString accepts both String and SafeString; IsSafeString accepts only SafeString.
    EXPECT_TRUE(text.IsString());
    EXPECT_FALSE(text.IsSafeString());
    EXPECT_TRUE(owned.IsString());
    EXPECT_TRUE(owned.IsSafeString());
    EXPECT_TRUE(JVariant(1).IsInt());
    // IsInt is false for a Long even when the value would fit.
    EXPECT_FALSE(JVariant(int64_t(1)).IsInt());
    EXPECT_TRUE(JVariant().IsNull());
    EXPECT_TRUE(JVariant(false).IsBool());
    EXPECT_TRUE(JVariant(1.0f).IsFloat());
    EXPECT_TRUE(JVariant(1.0).IsDouble());
    EXPECT_TRUE(JVariant((JBitmap*)nullptr).IsBitmap());
    EXPECT_TRUE(JVariant((JWidget*)nullptr).IsWidget());
}

TEST(JVariant, StringVariantRefersToTheCallersText)
{
    char text[] = "abc";
    JVariant borrowed(text);
    JSafeVariant alsoBorrowed(text);
    // Both variants see the change because each holds the caller's pointer, not a copy.
    text[0] = 'x';
    EXPECT_EQ(borrowed.GetString(), text);
    EXPECT_EQ(alsoBorrowed.GetString(), text);
}

TEST(JSafeVariant, CopiesKeepTheirTextAfterTheSourceIsGone)
{
    // One text fits the string's inline buffer, the other lives on the heap.
    for (const char* text : {"short", "a text long enough to need its own heap allocation"}) {
        JVector<JSafeVariant> row;
        {
            // Copy, move, copy-assignment and move-assignment each add one entry; every source is
            // destroyed when the block ends.
            JSafeVariant source{JString(text)};
            row.Append(source);
            JSafeVariant moved(std::move(source));
            row.Append(std::move(moved));
            JSafeVariant assigned;
            assigned = row[0];
            row.Append(assigned);
            JSafeVariant moveAssigned(1);
            moveAssigned = JSafeVariant(JString(text));
            row.Append(moveAssigned);
        }
        // Appends entries of the row to the row itself while it grows, cycling over the first
        // four.
        for (int i = 0; i < 64; ++i)
            row.Append(row[i % 4]);
        for (const JSafeVariant& value : row) {
            ASSERT_TRUE(value.IsSafeString());
            EXPECT_STREQ(value.GetString(), text);
            EXPECT_EQ(value.ToString(), text);
        }
    }
}

TEST(JSafeVariant, MovedFromVariantStaysUsable)
{
    JSafeVariant source(JString("a text long enough to need its own heap allocation"));
    JSafeVariant target(std::move(source));
    // A moved-from variant reads as the empty string and can be assigned again.
    EXPECT_STREQ(source.GetString(), "");
    source = JSafeVariant(JString("again"));
    EXPECT_STREQ(source.GetString(), "again");

    JSafeVariant other(JString("x"));
    other = std::move(target);
    EXPECT_STREQ(target.GetString(), "");
    EXPECT_STREQ(other.GetString(), "a text long enough to need its own heap allocation");
}

TEST(JSafeVariant, SelfAssignmentKeepsText)
{
    JSafeVariant value(JString("self"));
    JSafeVariant& alias = value;
    // Copying or moving a variant onto itself must keep its text.
    value = alias;
    EXPECT_STREQ(value.GetString(), "self");
    value = std::move(alias);
    EXPECT_STREQ(value.GetString(), "self");
}

TEST(JSafeVariant, AssigningAnotherTypeDropsTheText)
{
    JSafeVariant value(JString("text"));
    // Assigning a Long over a SafeString switches the type, and ToString shows the number.
    value = JSafeVariant(int64_t(42));
    EXPECT_EQ(value.GetType(), JVariant::Long);
    EXPECT_EQ(value.ToString(), "42");
}
