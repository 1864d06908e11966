/*
 * Tests that a download page, docked to fill an offscreen window, grows its grid as the download
 * manager gains tasks and keeps the newest row in view. The fixture sets English, sizes the window
 * and fills it with the page. The test queues thirty local copies of one file. It then runs the UI
 * loop until every new row reads 100%, the grid counts all of them and the vertical bar sits at
 * its maximum.
 */
#include <app/common/Language.h>
#include <app/pages/DownloadPage.h>
#include <app/services/DownloadManager.h>

#include "support/OffscreenApplication.h"
#include "support/UiLoop.h"
#include "support/TestEnvironment.h"

#include <viewkit/JGridList.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JWindow.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class DownloadPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Language::Instance()->SetLanguage(Language::English);
        mWindow.SetGeometry({0, 0, 999, 499});
        mPage = new DownloadPage();
        mPage->SetParent(&mWindow);
        mPage->SetDock(JDockFill);
        mWindow.SetVisible(true);
    }

    // Row count as the grid itself measures it, not the model's count, so a grid that was never
    // refreshed shows up as a mismatch.
    int GridRows() const { return mPage->GridList()->GetMetrics().mRowCount; }

    // A non-string cell gives an empty text, which never equals "100%".
    std::string Progress(int row)
    {
        DownloadModel& model = mPage->Model();
        model.Lock();
        JVariant value = model.RowData(row, DownloadModel::Progress);
        std::string text = value.IsString() && value.GetString() ? value.GetString() : "";
        model.Unlock();
        return text;
    }

    OffscreenApplication mApplication;
    JWindow mWindow;
    DownloadPage* mPage = nullptr;
};

// A batch of local copies, as the record page queues from the local backup:
// the grid follows the manager through its signal alone.
TEST_F(DownloadPageTest, ThirtyCopiesGiveThirtyRowsAtOneHundredPercent)
{
    const std::string folder = MakeTestFolder("DownloadPageTest");
    const std::string source = folder + "/recording.wav";
    std::ofstream(source, std::ios::binary) << std::string(300000, char(0x55));
    DownloadManager* manager = DownloadManager::Instance();
    manager->Lock();
    // Rows from earlier tests come first because the manager is shared. The grid must already
    // match that count before any copy is queued.
    const int first = manager->TaskCount();
    manager->Unlock();
    ASSERT_EQ(GridRows(), first);

    for (int i = 0; i < 30; ++i)
        manager->AddLocalTask(JString(source), JString(folder + "/copy" + std::to_string(i) + ".wav"));
    // Every row's progress is checked before the grid count, so a finished model behind a stale
    // grid still fails.
    auto allDone = [&] {
        for (int row = first; row < first + 30; ++row) {
            if (Progress(row) != "100%")
                return false;
        }
        return GridRows() == first + 30;
    };
    // Painted meanwhile by the running loop, which keeps the last row in view.
    JScrollBar* bar = mPage->GridList()->VerticalScrollBar();
    // Requiring a maximum above zero rules out an empty bar, where value and maximum would both be
    // zero.
    ASSERT_TRUE(UiLoop::RunUntil([&] { return allDone() && bar->Maximum() > 0 && bar->Value() == bar->Maximum(); }))
        << GridRows() << " rows, scrolled to " << bar->Value() << " of " << bar->Maximum();
}

} // namespace
