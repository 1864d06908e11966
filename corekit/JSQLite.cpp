/*
 * Builds SQL text for the JSQLite table operations, quoting table and column names, and runs it
 * through one of two paths: Execute for statements without values, and Change, which prepares the
 * statement, binds the map's values to its ? placeholders in key order and steps it once. Query
 * prepares its own statement and converts each result cell into a JSafeVariant. Each statement
 * that was prepared is finalized before the method returns, whether or not it succeeded.
 */
#include <corekit/JSQLite.h>

#include <sqlite3.h>

#include <string>

namespace {

// Wraps the name in double quotes and doubles each quote inside it, e.g. a"b becomes "a""b", so
// any name is read as a single identifier.
JString Quoted(const JString& name)
{
    std::string text = "\"";
    for (char c : name.StdString()) {
        text += c;
        if (c == '"')
            text += '"';
    }
    text += '"';
    return JString(std::move(text));
}

// Returns the SQL type with its leading space, ready to follow a quoted name, or null for a
// variant type that has no column type, which makes CreateTable fail.
const char* ColumnType(uint8_t type)
{
    switch (type) {
    case JVariant::Bool:
    case JVariant::Int:
    case JVariant::Long:
        return " INTEGER";
    case JVariant::Float:
    case JVariant::Double:
        return " REAL";
    case JVariant::String:
        return " TEXT";
    default:
        return nullptr;
    }
}

// Numbers keep their full value; the other types go in as the variant's text.
int Bind(sqlite3_stmt* statement, int index, const JVariant& value)
{
    switch (value.GetType()) {
    case JVariant::Int:
        return sqlite3_bind_int64(statement, index, value.GetInt());
    case JVariant::Long:
        return sqlite3_bind_int64(statement, index, value.GetLong());
    case JVariant::Float:
        return sqlite3_bind_double(statement, index, value.GetFloat());
    case JVariant::Double:
        return sqlite3_bind_double(statement, index, value.GetDouble());
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because text is destroyed when
    // this block ends, before the statement is stepped.
    default: {
        JString text = value.ToString();
        return sqlite3_bind_text64(statement, index, text.Data(), sqlite3_uint64(text.ByteCount()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

JSafeVariant Cell(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return JSafeVariant(int64_t(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return JSafeVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(statement, column);
        return JSafeVariant(text ? JString(text, sqlite3_column_bytes(statement, column)) : JString());
    }
    case SQLITE_NULL:
        // An empty string rather than a default variant, so a NULL column stays distinguishable
        // from a BLOB, which falls to the default case.
        return JSafeVariant("");
    default:
        return JSafeVariant();
    }
}

} // namespace

JSQLite::~JSQLite()
{
    Close();
}

bool JSQLite::Open(const JString& filename)
{
    Close();
    sqlite3* database = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so it is closed here; closing a null
    // handle does nothing.
    if (sqlite3_open(filename.Data(), &database) != SQLITE_OK) {
        sqlite3_close(database);
        return false;
    }
    mDatabase = database;
    return true;
}

void JSQLite::Close()
{
    if (mDatabase) {
        sqlite3_close(mDatabase);
        mDatabase = nullptr;
    }
}

bool JSQLite::Execute(const JString& sql)
{
    return mDatabase && sqlite3_exec(mDatabase, sql.Data(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool JSQLite::Change(const JString& sql, const JMap<JString, JVariant>& data)
{
    sqlite3_stmt* statement = nullptr;
    if (!mDatabase ||
        sqlite3_prepare_v2(mDatabase, sql.Data(), sql.ByteCount(), &statement, nullptr) != SQLITE_OK)
        return false;
    bool bound = true;
    int index = 1;
    // Parameters are numbered from 1 in the map's key order, the same order in which Insert and
    // Update wrote the column names, so each ? receives its own key's value. Once a bind fails the
    // rest are skipped and the statement is never stepped.
    for (const auto& entry : data)
        bound = bound && Bind(statement, index++, entry.Value()) == SQLITE_OK;
    bool done = bound && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done;
}

bool JSQLite::CreateTable(const JString& table, const JVector<JSQLiteColumn>& columns)
{
    JString definitions;
    for (const JSQLiteColumn& column : columns) {
        const char* type = ColumnType(column.mType);
        if (!type)
            return false;
        if (!definitions.IsEmpty())
            definitions += ", ";
        definitions += Quoted(column.mName) + type;
        if (column.mPrimaryKey)
            definitions += " PRIMARY KEY";
        if (column.mNotNull)
            definitions += " NOT NULL";
    }
    return Execute("CREATE TABLE IF NOT EXISTS " + Quoted(table) + " (" + definitions + ")");
}

bool JSQLite::DropTable(const JString& table)
{
    return Execute("DROP TABLE IF EXISTS " + Quoted(table));
}

bool JSQLite::Insert(const JString& table, const JMap<JString, JVariant>& data)
{
    // An empty map would leave no column to insert, so the call fails before any SQL is built.
    if (data.IsEmpty())
        return false;
    JString names, values;
    for (const auto& entry : data) {
        // For keys a and b this builds names "a", "b" and values ?, ?.
        names += (names.IsEmpty() ? "" : ", ") + Quoted(entry.Key());
        values += values.IsEmpty() ? "?" : ", ?";
    }
    return Change("INSERT INTO " + Quoted(table) + " (" + names + ") VALUES (" + values + ")", data);
}

bool JSQLite::Update(const JString& table, const JString& where, const JMap<JString, JVariant>& data)
{
    if (where.IsEmpty() || data.IsEmpty())
        return false;
    JString assignments;
    for (const auto& entry : data)
        assignments += (assignments.IsEmpty() ? "" : ", ") + Quoted(entry.Key()) + " = ?";
    return Change("UPDATE " + Quoted(table) + " SET " + assignments + " WHERE " + where, data);
}

bool JSQLite::Delete(const JString& table, const JString& where)
{
    return !where.IsEmpty() && Execute("DELETE FROM " + Quoted(table) + " WHERE " + where);
}

bool JSQLite::Query(const JString& table, const JString& select, const JString& where, JVector<Row>& data)
{
    JString sql = "SELECT " + select + " FROM " + Quoted(table);
    if (!where.IsEmpty())
        sql += " WHERE " + where;
    sqlite3_stmt* statement = nullptr;
    if (!mDatabase ||
        sqlite3_prepare_v2(mDatabase, sql.Data(), sql.ByteCount(), &statement, nullptr) != SQLITE_OK)
        return false;
    // Rows are gathered in a local vector and appended only once sqlite3_step reports SQLITE_DONE,
    // so an error part way through leaves the caller's vector untouched.
    JVector<Row> rows;
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            row.Append(Cell(statement, column));
        rows.Append(std::move(row));
    }
    sqlite3_finalize(statement);
    if (result != SQLITE_DONE)
        return false;
    data.Append(rows);
    return true;
}
