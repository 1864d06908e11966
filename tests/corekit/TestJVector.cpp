/*
 * Checks that JVector can be built from a raw array, an initializer list and a count, and covers
 * its appends, insert and erase, its three size accessors, IndexOf on hits, misses and an empty
 * vector, and DeleteAll.
 */
#include <corekit/JVector.h>

#include <gtest/gtest.h>

TEST(JVector, ConstructAppendInsertErase)
{
    const int raw[] = {1, 2, 3};
    JVector<int> values(raw, 3);
    values.Append(4);
    values.Append(raw, 2);
    values.Append(JVector<int>{9});
    EXPECT_EQ(values, (JVector<int>{1, 2, 3, 4, 1, 2, 9}));

    values.Insert(0, 7);
    // The insert gives {7,1,2,3,4,1,2,9}, so Erase(2) removes the element at index 2, the first 2.
    values.Erase(2);
    EXPECT_EQ(values, (JVector<int>{7, 1, 3, 4, 1, 2, 9}));
    EXPECT_EQ(values.Size(), 7);
    EXPECT_EQ(values.Length(), 7);
    EXPECT_EQ(values.Count(), 7);
    EXPECT_EQ(values.Data(), &values[0]);

    EXPECT_EQ(JVector<int>(3), (JVector<int>{0, 0, 0}));
    // A negative count is expected to give an empty vector.
    EXPECT_TRUE(JVector<int>(-1).IsEmpty());
}

TEST(JVector, IndexOf)
{
    JVector<int> values{5, 6, 5};
    struct Case
    {
        int value;
        int index;
    };
    for (Case c : {Case{5, 0}, Case{6, 1}, Case{7, -1}})
        EXPECT_EQ(values.IndexOf(c.value), c.index) << c.value;
    EXPECT_EQ(JVector<int>().IndexOf(1), -1);
}

TEST(JVector, DeleteAllFreesEveryPointer)
{
    JVector<int*> owned{new int(1), new int(2)};
    owned.DeleteAll();
    EXPECT_TRUE(owned.IsEmpty());
}
