#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JMap.h>
#include <corekit/JString.h>
#include <corekit/JVariant.h>
#include <corekit/JVector.h>

#include <cstdint>

struct sqlite3;

// One column of a table that JSQLite creates.
class JSQLiteColumn
{
public:
    JSQLiteColumn(const char* name, JVariant::Type type, bool primaryKey, bool notNull)
        : mName(name), mType(uint8_t(type)), mPrimaryKey(primaryKey), mNotNull(notNull)
    {
    }

    JString mName;
    uint8_t mType;
    bool mPrimaryKey;
    bool mNotNull;
};

// One SQLite database connection with table-level operations. Table and
// column names come from the program's own code and are quoted as
// identifiers; the select list and the where texts are the program's own SQL
// and are used as they are. Values are always bound as parameters: integers
// and floating-point numbers as numbers, everything else as the text of
// JVariant::ToString().
//
// Every operation fails when no database is open; otherwise it succeeds when
// SQLite reports success for the whole statement.
class COREKIT_API JSQLite
{
public:
    using Row = JVector<JSafeVariant>;

    JSQLite() = default;
    JSQLite(const JSQLite&) = delete;
    JSQLite& operator=(const JSQLite&) = delete;
    ~JSQLite();

    // Opens or creates the file, closing any database open before.
    [[nodiscard]] bool Open(const JString& filename);
    void Close();

    // Columns of Bool, Int and Long are INTEGER, Float and Double REAL,
    // String TEXT; any other type makes the call fail without running anything.
    [[nodiscard]] bool CreateTable(const JString& table, const JVector<JSQLiteColumn>& columns);
    [[nodiscard]] bool DropTable(const JString& table);
    [[nodiscard]] bool Insert(const JString& table, const JMap<JString, JVariant>& data);
    // An empty where text or map fails: a whole table is never changed this way.
    [[nodiscard]] bool Update(const JString& table, const JString& where,
                              const JMap<JString, JVariant>& data);
    [[nodiscard]] bool Delete(const JString& table, const JString& where);
    // Appends one row per result row: integers as Long, reals as Double, texts
    // as SafeString, NULL as an empty String and a BLOB as a Null cell, so
    // that every row has every column in place. On failure data is unchanged.
    [[nodiscard]] bool Query(const JString& table, const JString& select, const JString& where,
                             JVector<Row>& data);

private:
    bool Execute(const JString& sql);
    bool Change(const JString& sql, const JMap<JString, JVariant>& data);

    sqlite3* mDatabase = nullptr;
};
