#pragma once

#include <corekit/JVariant.h>
#include <viewkit/JGridListModel.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// What every grid model promises the grid that reads it, checked on a model
// that holds rows: as many columns as its column enum counts, each with a
// width and a header entry that keeps what is set; the null value for a row
// or column out of range; and cells that do not change while the model is
// locked, nor from one lock to the next while nothing happens.
namespace GridModelTester {

// A cell as a comparable text: its kind and value.
inline std::string Describe(const JVariant& value)
{
    std::ostringstream text;
    text << int(value.GetType()) << ':';
    if (value.IsString())
        text << (value.GetString() ? value.GetString() : "<null text>");
    else if (value.IsBool())
        text << value.GetBool();
    else if (value.IsInt())
        text << value.GetInt();
    else if (value.GetType() == JVariant::Long)
        text << value.GetLong();
    else if (value.IsDouble())
        text << value.GetDouble();
    else if (value.IsBitmap())
        text << static_cast<const void*>(value.GetBitmap());
    return text.str();
}

// Every cell and row colour; the caller holds the model's lock.
inline std::vector<std::string> Cells(const JGridListModel& model)
{
    std::vector<std::string> cells;
    for (int row = 0; row < model.RowCount(); ++row) {
        cells.push_back("colour " + std::to_string(model.RowForeColor(row)));
        for (int column = 0; column < model.ColumnCount(); ++column)
            cells.push_back(Describe(model.RowData(row, column)));
    }
    return cells;
}

inline testing::AssertionResult Check(JGridListModel& model, int columns)
{
    if (model.ColumnCount() != columns)
        return testing::AssertionFailure() << model.ColumnCount() << " columns, the enum counts " << columns;
    for (int column = 0; column < columns; ++column) {
        if (model.ColumnWidth(column) <= 0)
            return testing::AssertionFailure() << "column " << column << " has no width";
        const JVariant header = model.ColumnHeaderData(column);
        if (!header.IsString())
            return testing::AssertionFailure() << "column " << column << " has no header entry";
        const std::string kept = header.GetString() ? header.GetString() : "";
        const std::string probe = "Header " + std::to_string(column);
        model.SetColumnHeaderData(column, JVariant(probe.c_str()));
        const JVariant set = model.ColumnHeaderData(column);
        const std::string read = set.IsString() && set.GetString() ? set.GetString() : "<none>";
        model.SetColumnHeaderData(column, JVariant(kept.c_str()));
        if (read != probe)
            return testing::AssertionFailure() << "column " << column << "'s header reads \"" << read << "\"";
    }
    for (int column : {-1, columns}) {
        if (model.ColumnWidth(column) != 0 || !model.ColumnHeaderData(column).IsNull())
            return testing::AssertionFailure()
                   << "column " << column << " out of range has a width or header";
    }

    model.Lock();
    const int rows = model.RowCount();
    std::string outside;
    for (auto [row, column] : {std::pair{-1, 0}, {rows, 0}, {0, -1}, {0, columns}, {rows, columns}}) {
        if (!model.RowData(row, column).IsNull())
            outside = "row " + std::to_string(row) + ", column " + std::to_string(column) + " gives " +
                      Describe(model.RowData(row, column));
    }
    const std::vector<std::string> first = Cells(model);
    const std::vector<std::string> again = Cells(model);
    model.Unlock();
    model.Lock();
    const std::vector<std::string> later = Cells(model);
    model.Unlock();

    if (rows == 0)
        return testing::AssertionFailure() << "no rows to check";
    if (!outside.empty())
        return testing::AssertionFailure() << "out of range: " << outside;
    if (again != first)
        return testing::AssertionFailure() << "the cells changed while the model was locked";
    if (later != first)
        return testing::AssertionFailure() << "the cells changed from one lock to the next";
    return testing::AssertionSuccess();
}

} // namespace GridModelTester
