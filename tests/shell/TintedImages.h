#pragma once

#include <app/shell/Resources.h>

#include <string>
#include <utility>
#include <vector>

// The three images the skin tints in place, with the files they are read from.
inline std::vector<std::pair<JImage*, std::string>> TintedImages()
{
    return {
        {&Resources::TrackBarButton, "Resources/Images/TrackBarButton.png"},
        {&Resources::PlayBackIcon, "Resources/Images/ChannelStatus/PlayBack.png"},
        {&Resources::MonitoringIcon, "Resources/Images/ChannelStatus/Monitoring.png"},
    };
}

// Reads them again, as the program holds them at start, whatever a skin of an
// earlier test in this process did to them.
inline void ReadTintedImagesAgain()
{
    for (auto& [image, path] : TintedImages())
        *image = JImage(JString(path));
}
