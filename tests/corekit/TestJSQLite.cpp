/*
 * Tests JSQLite against real database files, checking its writes with the sqlite3 command-line
 * tool rather than only through its own reads. Each test gets a fresh file from SetUp, which opens
 * it before the test body runs. RowCount and Sqlite3 are the two ways the tests look at what the
 * wrapper stored. The cases cover the schema CreateTable writes, how names and values are quoted,
 * how each type reads back, the rules for empty inputs, and failure on a closed wrapper.
 */
#include <corekit/JSQLite.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string ShellQuoted(const std::string& text)
{
    // Single quotes keep the shell from interpreting any character. Each quote inside is written
    // as '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the sqlite3 command-line tool on the database and gives its output.
std::string Sqlite3(const std::string& database, const std::string& sql)
{
    std::string output;
    // Standard error is merged into the output, so a failing statement shows its error text where
    // the tests expect an empty string.
    FILE* pipe = popen(("sqlite3 " + ShellQuoted(database) + " " + ShellQuoted(sql) + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    pclose(pipe);
    return output;
}

class JSQLiteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counter goes up for every test in the process, so no two tests share a database
        // file.
        static int number = 0;
        mPath = MakeTestFolder("sqlite") + "/test" + std::to_string(++number) + ".db";
        ASSERT_TRUE(mDatabase.Open(mPath.c_str()));
    }

    int RowCount(const char* table)
    {
        JVector<JSQLite::Row> rows;
        EXPECT_TRUE(mDatabase.Query(table, "count(*)", "", rows));
        // -1 marks a result that is not exactly one row.
        return rows.Size() == 1 ? int(rows[0][0].GetLong()) : -1;
    }

    std::string mPath;
    JSQLite mDatabase;
};

} // namespace

TEST_F(JSQLiteTest, CreateTableWritesTheSchema)
{
    // Each column is name, type, primary key, not null. Long, Int and Bool map to INTEGER, String
    // to TEXT, and Float and Double to REAL.
    JVector<JSQLiteColumn> columns = {
        {"id", JVariant::Long, true, false},      {"name", JVariant::String, false, true},
        {"flag", JVariant::Bool, false, false},   {"count", JVariant::Int, false, false},
        {"ratio", JVariant::Float, false, false}, {"value", JVariant::Double, false, true},
    };
    ASSERT_TRUE(mDatabase.CreateTable("t", columns));
    // A second CreateTable of the same table also succeeds and leaves the one schema in place.
    ASSERT_TRUE(mDatabase.CreateTable("t", columns));
    EXPECT_EQ(Sqlite3(mPath, "SELECT sql FROM sqlite_master WHERE name = 't'"),
              "CREATE TABLE \"t\" (\"id\" INTEGER PRIMARY KEY, \"name\" TEXT NOT NULL, \"flag\" INTEGER, "
              "\"count\" INTEGER, \"ratio\" REAL, \"value\" REAL NOT NULL)\n");
    // table_info prints cid, name, type, notnull, default and pk, so the flags above show as 1 in
    // the notnull or pk column.
    EXPECT_EQ(Sqlite3(mPath, "PRAGMA table_info(t)"), "0|id|INTEGER|0||1\n"
                                                      "1|name|TEXT|1||0\n"
                                                      "2|flag|INTEGER|0||0\n"
                                                      "3|count|INTEGER|0||0\n"
                                                      "4|ratio|REAL|0||0\n"
                                                      "5|value|REAL|1||0\n");
}

TEST_F(JSQLiteTest, ColumnOfAnUnmappedTypeCreatesNothing)
{
    for (JVariant::Type type : {JVariant::Null, JVariant::SafeString, JVariant::Bitmap, JVariant::Widget}) {
        EXPECT_FALSE(
            mDatabase.CreateTable("t", {{"id", JVariant::Long, true, false}, {"x", type, false, false}}))
            << type;
    }
    // No failed call leaves a table behind, so sqlite_master has no rows.
    EXPECT_EQ(RowCount("sqlite_master"), 0);
}

TEST_F(JSQLiteTest, NamesAreQuotedIdentifiers)
{
    ASSERT_TRUE(mDatabase.CreateTable("odd \"table\"; name", {{"select", JVariant::String, false, false}}));
    ASSERT_TRUE(mDatabase.Insert("odd \"table\"; name", {{"select", JVariant("word")}}));
    // The sqlite3 query doubles the inner quotes by hand, which is how a quoted identifier holds
    // them. It finds the table only if the wrapper quoted the name the same way.
    EXPECT_EQ(Sqlite3(mPath, "SELECT \"select\" FROM \"odd \"\"table\"\"; name\""), "word\n");
    ASSERT_TRUE(mDatabase.DropTable("odd \"table\"; name"));
    EXPECT_EQ(RowCount("sqlite_master"), 0);
}

TEST_F(JSQLiteTest, ValuesKeepTheirTypeAndText)
{
    ASSERT_TRUE(mDatabase.CreateTable("t", {{"i", JVariant::Int, false, false},
                                            {"l", JVariant::Long, false, false},
                                            {"d", JVariant::Double, false, false},
                                            {"f", JVariant::Float, false, false},
                                            {"s", JVariant::String, false, false},
                                            {"b", JVariant::Bool, false, false},
                                            {"n", JVariant::String, false, false}}));
    const char* text = "say \"hi\"; DROP TABLE t; --";
    ASSERT_TRUE(mDatabase.Insert("t", {{"i", JVariant(-42)},
                                       {"l", JVariant(int64_t(1) << 40)},
                                       {"d", JVariant(1e-7)},
                                       {"f", JVariant(0.1f)},
                                       {"s", JVariant(text)},
                                       {"b", JVariant(true)},
                                       {"n", JVariant()}}));

    JVector<JSQLite::Row> rows;
    ASSERT_TRUE(mDatabase.Query("t", "i, l, d, f, s, b, n", "", rows));
    ASSERT_EQ(rows.Size(), 1);
    const JSQLite::Row& row = rows[0];
    ASSERT_EQ(row.Size(), 7);
    // Integers come back as Long and floats as Double, so the float reads as 0.1f widened to
    // double. Text comes back as SafeString, with the SQL inside it stored as plain characters.
    EXPECT_EQ(row[0].GetType(), JVariant::Long);
    EXPECT_EQ(row[0].GetLong(), -42);
    EXPECT_EQ(row[1].GetType(), JVariant::Long);
    EXPECT_EQ(row[1].GetLong(), int64_t(1) << 40);
    EXPECT_EQ(row[2].GetType(), JVariant::Double);
    EXPECT_EQ(row[2].GetDouble(), 1e-7);
    EXPECT_EQ(row[3].GetType(), JVariant::Double);
    EXPECT_EQ(row[3].GetDouble(), double(0.1f));
    EXPECT_EQ(row[4].GetType(), JVariant::SafeString);
    EXPECT_STREQ(row[4].GetString(), text);
    // Bool and Null go in as their texts.
    EXPECT_STREQ(row[5].GetString(), "true");
    EXPECT_STREQ(row[6].GetString(), "null");
    EXPECT_EQ(Sqlite3(mPath, "SELECT count(*) FROM t"), "1\n");
}

TEST_F(JSQLiteTest, UpdateAndDeleteNeedAWhereText)
{
    ASSERT_TRUE(mDatabase.CreateTable(
        "t", {{"id", JVariant::Long, true, false}, {"v", JVariant::Double, false, false}}));
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(mDatabase.Insert("t", {{"id", JVariant(id)}, {"v", JVariant(0.5)}}));
    // An empty column list is refused outright.
    EXPECT_FALSE(mDatabase.Insert("t", {}));
    EXPECT_FALSE(mDatabase.Insert("t", {{"id", JVariant(1)}})) << "a repeated primary key";

    EXPECT_FALSE(mDatabase.Update("t", "", {{"v", JVariant(9.0)}}));
    EXPECT_FALSE(mDatabase.Update("t", "id = 2", {}));
    ASSERT_TRUE(mDatabase.Update("t", "id = 2", {{"v", JVariant(2.25e-9)}}));
    // An empty where text is refused rather than touching every row, which RowCount confirms by
    // still finding 3.
    EXPECT_FALSE(mDatabase.Delete("t", ""));
    EXPECT_EQ(RowCount("t"), 3);
    ASSERT_TRUE(mDatabase.Delete("t", "id <> 2"));

    JVector<JSQLite::Row> rows;
    ASSERT_TRUE(mDatabase.Query("t", "*", "", rows));
    ASSERT_EQ(rows.Size(), 1);
    EXPECT_EQ(rows[0][0].GetLong(), 2);
    EXPECT_EQ(rows[0][1].GetDouble(), 2.25e-9);
}

TEST_F(JSQLiteTest, QueryKeepsColumnsInPlaceAroundBlobsAndNulls)
{
    ASSERT_EQ(Sqlite3(mPath, "CREATE TABLE t (id INTEGER, data BLOB, tail TEXT);"
                             "INSERT INTO t VALUES (1, x'0102', 'after'), (2, NULL, NULL)"),
              "");
    // rows already holds one row, and Query appends after it, so the table's two rows land at
    // positions 1 and 2.
    JVector<JSQLite::Row> rows = {{JSafeVariant(JString("kept"))}};
    ASSERT_TRUE(mDatabase.Query("t", "*", "", rows));
    ASSERT_EQ(rows.Size(), 3);
    EXPECT_STREQ(rows[0][0].GetString(), "kept");
    ASSERT_EQ(rows[1].Size(), 3);
    EXPECT_EQ(rows[1][0].GetLong(), 1);
    // The blob column comes back as Null, which keeps tail at index 2. The SQL NULLs in the second
    // row come back as empty String values.
    EXPECT_EQ(rows[1][1].GetType(), JVariant::Null);
    EXPECT_STREQ(rows[1][2].GetString(), "after");
    ASSERT_EQ(rows[2].Size(), 3);
    for (int column : {1, 2}) {
        EXPECT_EQ(rows[2][column].GetType(), JVariant::String);
        EXPECT_STREQ(rows[2][column].GetString(), "");
    }
}

TEST_F(JSQLiteTest, QueryThatFailsPartWayIsAFailure)
{
    ASSERT_EQ(Sqlite3(mPath, "CREATE TABLE t (v INTEGER);"
                             "INSERT INTO t VALUES (1), (2), (-9223372036854775808)"),
              "");
    JVector<JSQLite::Row> rows;
    // abs() of the smallest integer overflows on the third row.
    EXPECT_FALSE(mDatabase.Query("t", "abs(v)", "", rows));
    // The two rows read before the overflow are not kept in rows when the query fails.
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_FALSE(mDatabase.Query("t", "no_such_column", "", rows));
    // v > 0 leaves out the smallest integer, so the same expression succeeds on two rows.
    EXPECT_TRUE(mDatabase.Query("t", "abs(v)", "v > 0", rows));
    EXPECT_EQ(rows.Size(), 2);
}

TEST(JSQLite, EveryOperationOnAClosedWrapperFails)
{
    JSQLite database;
    JVector<JSQLite::Row> rows;
    EXPECT_FALSE(database.CreateTable("t", {{"id", JVariant::Long, true, false}}));
    EXPECT_FALSE(database.DropTable("t"));
    EXPECT_FALSE(database.Insert("t", {{"id", JVariant(1)}}));
    EXPECT_FALSE(database.Update("t", "id = 1", {{"id", JVariant(2)}}));
    EXPECT_FALSE(database.Delete("t", "id = 1"));
    EXPECT_FALSE(database.Query("t", "*", "", rows));
    EXPECT_FALSE(database.Open((TestHome() + "/missing/folder/x.db").c_str()));
    // The failed Open leaves the wrapper closed, so DropTable still fails.
    EXPECT_FALSE(database.DropTable("t"));
}
