#pragma once

#include <functional>
#include <unordered_map>

// The widths of a list's rows, measured as the rows come into view: the
// widest measured so far stands for the list's width. Setting a list then
// costs nothing, and showing it what is in view, whatever the number and
// length of its rows.
class RowWidths
{
public:
    void Forget();
    // Measures the rows first to end - 1 not measured yet; true when the
    // widest grew.
    bool Measure(int first, int end, const std::function<int(int row)>& width);
    // A row inserted before row: the rows from it on move down by one.
    void Inserted(int row);
    // Row removed: the rows after it move up by one.
    void Removed(int row);
    // Row's text changed: it is measured again when next in view.
    void Changed(int row);
    int Widest() const { return mWidest; }

private:
    // Moves the rows from `from` on by `by`, dropping `dropped` (-1 for none).
    void Move(int from, int by, int dropped);

    std::unordered_map<int, int> mWidths;
    int mWidest = 0;
};
