/*
 * Tests JList's range checks and its insert, remove and index operations. Out-of-range positions
 * must throw std::out_of_range with a message that names the element type. RangeError turns each
 * action into that message so a table of cases can compare them.
 */
#include <corekit/JList.h>
#include <corekit/JString.h>

#include <gtest/gtest.h>

#include <functional>

class JTabPage;

namespace {

// The message of the range error that action throws, or "" when it throws none.
std::string RangeError(const std::function<void()>& action)
{
    // Only std::out_of_range is caught; any other exception leaves RangeError and fails the test.
    try {
        action();
    } catch (const std::out_of_range& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(JList, PositionOutsideTheListNamesTheElementType)
{
    JList<int> numbers;
    numbers.Append(1);
    numbers.Append(2);
    JList<JTabPage*> pages;
    const JList<JString> texts;

    struct Case
    {
        std::function<void()> action;
        const char* message;
    };
    const Case cases[] = {
        {[&] { numbers.At(-1); }, "JList<int> index out of range"},
        {[&] { numbers[2]; }, "JList<int> index out of range"},
        {[&] { numbers.RemoveAt(2); }, "JList<int> index out of range"},
        {[&] { numbers.Insert(3, 0); }, "JList<int> index out of range"},
        {[&] { numbers.Insert(-1, 0); }, "JList<int> index out of range"},
        {[&] { pages.At(0); }, "JList<JTabPage*> index out of range"},
        {[&] { texts[0]; }, "JList<JString> index out of range"},
        {[&] { numbers.At(1); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RangeError(c.action), c.message);
}

TEST(JList, PositionsWalkFromTheFront)
{
    JList<JString> list;
    list.Append("b");
    list.Append("d");
    list.Insert(0, "a");
    list.Insert(2, "c");
    // Inserting at Size() is allowed and appends. With two elements, the range test's Insert(3) is
    // one past that and throws. Here the list goes b,d then a,b,d then a,b,c,d then a,b,c,d,e.
    list.Insert(list.Size(), "e");
    EXPECT_EQ(list.At(list.Size() - 1), "e");

    list.RemoveAt(4);
    list[0] = "A";
    JString joined;
    for (const JString& text : list)
        joined += text;
    EXPECT_EQ(joined, "Abcd");

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Count(), 0);
}
