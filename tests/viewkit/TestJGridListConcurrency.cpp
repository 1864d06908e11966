/*
 * Checks that a grid list doesn't read a row past its model's current count while a second thread
 * keeps resizing the model. The worker flips the row count between 3 and 500 under the model's
 * mutex, as fast as it can. Meanwhile the main thread alternates model updates, a settle every
 * tenth round and full-window repaint requests. Every out-of-range read is counted, and the count
 * must stay zero.
 */
#include "FakeScreen.h"

#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JScrollBar.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Rows of text that a worker fills and empties under the model's mutex, as
// the application's models are fed by device and service threads. A row out
// of range answers null.
class WorkerModel : public JGridListModel
{
public:
    // The grid takes, through Lock and Unlock, the same mutex that Resize holds, so a row count
    // and the rows read under one lock belong to one state.
    void Lock() override { mMutex.lock(); }
    void Unlock() override { mMutex.unlock(); }
    int RowCount() const override { return int(mRows.size()); }
    int ColumnCount() const override { return 2; }
    int RowHeight() const override { return 20; }
    int ColumnHeaderHeight() const override { return 20; }
    int ColumnWidth(int) const override { return 120; }
    JVariant RowData(int row, int column) const override
    {
        if (row < 0 || row >= int(mRows.size())) {
            ++mOutOfRange;
            return {};
        }
        return JVariant(mRows[size_t(row)].c_str());
    }
    JVariant ColumnHeaderData(int) const override { return JVariant("Name"); }

    void Resize(size_t count)
    {
        std::lock_guard lock(mMutex);
        mRows.resize(count, std::string(40, 'x'));
        // Asks the vector to give back its spare capacity, so a shrink to 3 rows can release the
        // storage the dropped rows used.
        mRows.shrink_to_fit();
    }

    std::mutex mMutex;
    std::vector<std::string> mRows;
    // Mutable so the const RowData can count. It is read only after the worker has joined.
    mutable std::atomic<int> mOutOfRange = 0;
};

TEST(GridListConcurrency, WorkerRemovingRowsBetweenUpdateAndPaintIsHarmless)
{
    FakeScreen screen(300, 220);
    WorkerModel model;
    model.Resize(500);
    auto* grid = new JGridList(&screen.mWindow);
    grid->SetGeometry({0, 0, 299, 219});
    grid->SetAutoScrollToBottom(true);
    grid->SetModel(&model);
    screen.Settle();

    std::atomic<bool> stop = false;
    std::thread worker([&] {
        // Even rounds shrink to 3 rows and odd rounds grow back to 500, each under the model's
        // lock.
        for (size_t round = 0; !stop; ++round)
            model.Resize(round % 2 == 0 ? 3 : 500);
    });
    for (int paint = 0; paint < 100; ++paint) {
        grid->UpdateModel();
        if (paint % 10 == 0)
            screen.Settle();
        screen.mWindow.RequestUpdate(screen.mWindow.LocalRect(), true);
    }
    stop = true;
    worker.join();
    EXPECT_EQ(model.mOutOfRange, 0);
}

} // namespace
