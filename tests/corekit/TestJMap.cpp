/*
 * Tests JMap's key ordering, its const iterator arithmetic, its insert and lookup rules, and
 * DeleteAll on a map of owned pointers.
 */
#include <corekit/JMap.h>
#include <corekit/JString.h>

#include <gtest/gtest.h>

TEST(JMap, IteratesInByteOrderOfKeys)
{
    JMap<JString, int> map{{"b", 1}, {"\xC3\xA9", 2}, {"B", 3}, {"ab", 4}, {"a", 5}};
    JVector<JString> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.Append(it->first);
    // Keys compare byte by byte, so uppercase B comes before the lowercase keys and a comes before
    // ab.
    EXPECT_EQ(keys, (JVector<JString>{"B", "a", "ab", "b", "\xC3\xA9"}));
}

TEST(JMap, ConstIteratorSteps)
{
    const JMap<int, const char*> map{{30, "c"}, {10, "a"}, {20, "b"}};
    auto third = map.begin() + 2;
    EXPECT_EQ(third->Key(), 30);
    EXPECT_STREQ((*third).Value(), "c");
    EXPECT_EQ(third + 1, map.end());
    EXPECT_EQ(third - 2, map.begin());

    auto it = map.begin();
    it += 1;
    EXPECT_EQ(it.Key(), 20);
    EXPECT_EQ((it++).Key(), 20);
    EXPECT_EQ(it.Key(), 30);
    EXPECT_EQ((it--).Key(), 30);
    EXPECT_EQ((--it).Key(), 10);
    // Traced over keys 10, 20, 30: it is at 10 here, -= -2 moves it forward to 30, and ++ then
    // reaches end.
    it -= -2;
    EXPECT_EQ((++it), map.end());

    int sum = 0;
    for (const auto& entry : map)
        sum += entry.Key();
    EXPECT_EQ(sum, 60);
}

TEST(JMap, InsertRemoveAndLookup)
{
    JMap<JString, int> map;
    map.Insert("k", 1);
    map.Insert("k", 2);
    map["m"] = 3;
    EXPECT_EQ(map.Size(), 2);
    EXPECT_EQ(map["k"], 2);

    const auto& view = map;
    // Indexing a const map returns a default value for a missing key without adding it, unlike
    // map["m"] above, which inserted.
    EXPECT_EQ(view["missing"], 0);
    EXPECT_FALSE(map.Contains("missing"));
    EXPECT_EQ(view.Find("m").Value(), 3);
    EXPECT_EQ(view.Find("missing"), view.end());

    auto next = map.Erase(map.Find("k"));
    EXPECT_EQ(next->first, "m");
    map.Remove("m");
    EXPECT_TRUE(map.IsEmpty());
}

TEST(JMap, DeleteAllFreesEveryValue)
{
    JMap<int, int*> owned{{1, new int(1)}, {2, new int(2)}};
    owned.DeleteAll();
    EXPECT_EQ(owned.Count(), 0);
}
