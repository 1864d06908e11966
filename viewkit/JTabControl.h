#pragma once

#include <corekit/JList.h>
#include <corekit/JSignal.h>
#include <corekit/JVector.h>
#include <viewkit/JContainer.h>

class JButton;
class JImageButton;
class JTabPage;

// Shows one of its pages at a time, with a tab bar that holds one button per
// page that has one. Button positions count only the pages with buttons, so
// a page without one goes last. Pages are never removed; the control owns
// them and the tab bar owns their buttons.
class VIEWKIT_API JTabControl : public JContainer
{
public:
    explicit JTabControl(JWidget* parent = nullptr);
    ~JTabControl() override;

    void AddPage(JTabPage* page);
    // The index is limited to 0..number of pages.
    void InsertPage(int index, JTabPage* page);
    // Limited to the pages there are: a negative index selects page 0.
    void SetSelectedIndex(int index);
    // -1 only while there is no page.
    int SelectedIndex() const { return mSelectedIndex; }
    JTabPage* CurrentPage() const { return mCurrentPage; }
    const JList<JTabPage*>& Pages() const { return mPages; }

    JWidget* TabBar() const { return mTabBar; }
    void SetTabBarDock(JDock dock);
    // The size of every tab button; -1 x -1 until set.
    void SetTabBarSize(const JSize& size);
    const JSize& TabButtonSize() const { return mTabButtonSize; }
    // Sizes the bar and places the buttons along its dock side.
    void UpdateTabBar();

    JSignal<int> mSelectedIndexChanged;

private:
    void TabButtonClicked(JButton* button);

    JList<JTabPage*> mPages;
    JVector<JImageButton*> mTabButtons;
    JWidget* mTabBar = nullptr;
    JTabPage* mCurrentPage = nullptr;
    JSize mTabButtonSize{-1, -1};
    int mSelectedIndex = -1;
};
