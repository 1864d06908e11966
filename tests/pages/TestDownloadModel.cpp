/*
 * Tests that each row of the download model shows the local path, the size text, the progress text
 * and the colour that the download manager holds for a task. Each case writes a source file of a
 * given length, or writes none, and queues a local copy through the shared manager. The test then
 * polls under the manager's lock until every new task has finished or failed. Rows are read from
 * the model under the model's own lock, starting after any rows that were already there.
 */
#include <app/pages/DownloadModel.h>
#include <app/services/DownloadManager.h>
#include <app/shell/Skin.h>

#include "support/OffscreenApplication.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Texts and colour of one model row, all taken during a single hold of the model's lock.
struct Cells
{
    std::string path;
    std::string size;
    std::string progress;
    JColor colour;
};

Cells Row(DownloadModel& model, int row)
{
    auto text = [&](int column) {
        JVariant value = model.RowData(row, column);
        return std::string(value.IsString() && value.GetString() ? value.GetString() : "<none>");
    };
    model.Lock();
    Cells cells{text(DownloadModel::LocalPath), text(DownloadModel::Size), text(DownloadModel::Progress),
                model.RowForeColor(row)};
    model.Unlock();
    return cells;
}

// The row index is used as the manager's task index. The status is read under the manager's lock
// because the copy may still be running.
bool Ended(int row)
{
    DownloadManager* manager = DownloadManager::Instance();
    manager->Lock();
    const int status = manager->TaskAt(row)->Status;
    manager->Unlock();
    return status == DownloadFinished || status == DownloadFailed;
}

// The skin's colours need the toolkit's fonts.
class DownloadModelTest : public testing::Test
{
protected:
    OffscreenApplication mApplication;
};

// Local copies of the sizes in the table, through the real manager: the model
// shows what the manager holds once each copy has ended.
TEST_F(DownloadModelTest, SizeProgressAndColourOfEachTask)
{
    struct Case
    {
        const char* name;
        int64_t bytes; // -1: no source file at all
        const char* size;
        const char* progress;
        bool failed;
    };
    // The cases straddle the KB to MB switch: 1048575 bytes still shows 1024.00 KB, while 1048576
    // shows 1.00 MB, and 2621440 / 1048576 gives 2.50 MB. An empty or missing source is expected
    // to fail with a dash and 0%.
    const Case cases[] = {
        {"empty", 0, "-", "0%", true},
        {"missing", -1, "-", "0%", true},
        {"under one KiB", 1023, "1.00 KB", "100%", false},
        {"a byte short of one MiB", 1048575, "1024.00 KB", "100%", false},
        {"one MiB", 1048576, "1.00 MB", "100%", false},
        {"two and a half MiB", 2621440, "2.50 MB", "100%", false},
    };
    const std::string folder = MakeTestFolder("DownloadModelTest");
    DownloadManager* manager = DownloadManager::Instance();
    DownloadModel model;
    model.Lock();
    // The manager is shared with earlier tests, so the new tasks start at this row, not at zero.
    const int first = model.RowCount();
    model.Unlock();
    for (const Case& c : cases) {
        const std::string source = folder + "/" + c.name + ".source";
        // In the missing case no file is written, so the copy has no source at all.
        if (c.bytes >= 0)
            std::ofstream(source, std::ios::binary) << std::string(size_t(c.bytes), 'x');
        manager->AddLocalTask(JString(source), JString(folder + "/" + c.name + ".wav"));
    }
    const int count = int(std::size(cases));
    model.Lock();
    ASSERT_EQ(model.RowCount(), first + count);
    model.Unlock();
    // One deadline covers all rows, so the whole wait is bounded at 60 seconds rather than 60
    // seconds per row.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int row = first; row < first + count; ++row) {
        while (!Ended(row)) {
            // The assertion ends the test and names the case that was still running.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << cases[row - first].name;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        const Cells cells = Row(model, first + i);
        EXPECT_EQ(cells.path, folder + "/" + c.name + ".wav") << c.name;
        EXPECT_EQ(cells.size, c.size) << c.name;
        EXPECT_EQ(cells.progress, c.progress) << c.name;
        EXPECT_EQ(cells.colour, c.failed ? Skin::Instance()->ErrorColor : Skin::Instance()->ForeColor)
            << c.name;
    }
    // The row after the last task has no path, which shows the model holds no extra row.
    EXPECT_EQ(Row(model, first + count).path, "<none>");
}

} // namespace
