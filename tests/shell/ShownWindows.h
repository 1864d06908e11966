#pragma once

#include <viewkit/JWidget.h>

#include <vector>

// The windows of that kind over the owner that are on screen, oldest first.
template <typename Window> std::vector<Window*> Shown(JWidget* owner)
{
    std::vector<Window*> windows;
    for (JObject* child : owner->Children())
        if (auto* window = dynamic_cast<Window*>(child); window && window->Visible(false))
            windows.push_back(window);
    return windows;
}
