#pragma once

#include <viewkit/JGeometry.h>
#include <viewkit/JLayoutTypes.h>
#include <viewkit/ViewKitExport.h>

#include <cstdint>

class JWidget;

// The view size is both input and output.
struct JScrollLayoutInfo
{
    int32_t mContentWidth = 0;
    int32_t mContentHeight = 0;
    int32_t mViewWidth = 0;
    int32_t mViewHeight = 0;
    int32_t mVerticalBarWidth = 0;
    int32_t mHorizontalBarHeight = 0;
    bool mVerticalBarNeeded = false;
    bool mHorizontalBarNeeded = false;
};

// The rectangle computations the containers share.
class VIEWKIT_API JLayout
{
public:
    JLayout() = delete;

    // The widget's own rectangle less its border, in widget coordinates.
    static void CalculateContentArea(const JWidget* widget, JRect& rect);
    // The same, less the margin too.
    static void CalculateContentArea(const JWidget* widget, const JMargin& margin, JRect& rect);
    // Which bars a view needs and what is left of the view beside them.
    static void CalculateScrollLayout(JScrollLayoutInfo& info);
};
