/*
 * Holds tab pages docked to fill the control and a tab bar widget docked to one side that holds
 * the pages' buttons. Inserting a page parents it, moves its button into the bar, connects the
 * click to select by the button's position, and selects the first page added. Selection hides the
 * previously shown page, shows the new one and emits mSelectedIndexChanged. UpdateTabBar sizes the
 * bar to one button across and lays the buttons out in a row or column.
 */
#include <viewkit/JImageButton.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTabPage.h>

#include <algorithm>

JTabControl::JTabControl(JWidget* parent) : JContainer(parent)
{
    mTabBar = new JWidget(this);
    mTabBar->SetDock(JDockTop);
}

JTabControl::~JTabControl() = default;

void JTabControl::AddPage(JTabPage* page)
{
    InsertPage(mPages.Size(), page);
}

void JTabControl::InsertPage(int index, JTabPage* page)
{
    // Out-of-range indexes are clamped, so a large index appends and a negative one prepends.
    index = std::clamp(index, 0, mPages.Size());
    page->SetDock(JDockFill);
    page->SetParent(this);
    // A page without a button gets no tab and is reachable only through SetSelectedIndex.
    if (JImageButton* button = page->TabButton()) {
        button->SetParent(mTabBar);
        button->mClicked.Connect(this, &JTabControl::TabButtonClicked);
        // The button list is shorter than the page list when pages lack buttons, so its index is
        // capped at its own size.
        mTabButtons.Insert(std::min(index, mTabButtons.Size()), button);
    }
    mPages.Insert(index, page);
    // NOTE: a page inserted before the shown one moves it; the index follows,
    // or a click on the new page's tab would look like no change.
    if (mSelectedIndex >= index)
        ++mSelectedIndex;
    // The first page inserted is selected. Later insertions do not change which page is shown.
    if (mSelectedIndex == -1)
        SetSelectedIndex(index);
    UpdateTabBar();
}

void JTabControl::TabButtonClicked(JButton* button)
{
    // The clicked button's position in the button list is used as the page index, so the two match
    // only while button-less pages come last.
    SetSelectedIndex(mTabButtons.IndexOf(static_cast<JImageButton*>(button)));
}

void JTabControl::SetSelectedIndex(int index)
{
    // With no pages the index becomes -1. Since a page is selected as soon as one exists, this
    // equals mSelectedIndex and returns early.
    index = mPages.IsEmpty() ? -1 : std::clamp(index, 0, mPages.Size() - 1);
    if (index == mSelectedIndex)
        return;
    // The old page is deselected before the new one is selected, so at most one page is visible at
    // a time.
    if (mCurrentPage != nullptr)
        mCurrentPage->SetSelected(false);
    mSelectedIndex = index;
    mCurrentPage = mPages[index];
    mCurrentPage->SetSelected(true);
    mSelectedIndexChanged(index);
}

void JTabControl::SetTabBarDock(JDock dock)
{
    if (dock == mTabBar->Dock())
        return;
    mTabBar->SetDock(dock);
    UpdateTabBar();
}

void JTabControl::SetTabBarSize(const JSize& size)
{
    if (size == mTabButtonSize)
        return;
    mTabButtonSize = size;
    UpdateTabBar();
}

void JTabControl::UpdateTabBar()
{
    const int w = mTabButtonSize.width;
    const int h = mTabButtonSize.height;
    const JRect bar = mTabBar->Geometry();
    // Only the bar's thickness follows the button size. Its length and position along the docked
    // side come from its current geometry.
    switch (mTabBar->Dock()) {
    case JDockTop:
    case JDockBottom:
        // Top or bottom: the bar is one button high, and with width 80, button 2 spans x 160..239.
        mTabBar->SetGeometry({bar.left, bar.top, bar.right, bar.top + h - 1});
        for (int i = 0; i < mTabButtons.Size(); ++i)
            mTabButtons[i]->SetGeometry({i * w, 0, i * w + w - 1, h - 1});
        break;
    case JDockLeft:
    case JDockRight:
        // Left or right: the bar is one button wide and the buttons are stacked, h pixels apart.
        // Other docks leave the bar and buttons as they are.
        mTabBar->SetGeometry({bar.left, bar.top, bar.left + w - 1, bar.bottom});
        for (int i = 0; i < mTabButtons.Size(); ++i)
            mTabButtons[i]->SetGeometry({0, i * h, w - 1, i * h + h - 1});
        break;
    default:
        break;
    }
}
