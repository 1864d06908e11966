#pragma once

#include <viewkit/JImage.h>

// The application's own images, read from "Resources/Images/" relative to the
// working folder during static initialisation, before main runs. A file that
// is missing or not an image leaves its image empty: widgets then show
// nothing where it would be. GUI thread only once main runs (bitmap copies
// share their pixels without atomic counting).
//
// NOTE: not the toolkit's built-in glyphs, which live inside libviewkit in a
// namespace of their own.
namespace Resources {

extern JImage Logo;
// The program's icon on every top-level window.
extern JImage AppIcon;
// Pure white: the skin tints it.
extern JImage TrackBarButton;
extern JImage SettingButton;
extern JImage PlayButton;
extern JImage PauseButton;
extern JImage PrevButton;
extern JImage NextButton;
extern JImage Vocal;
extern JImage Mute;
extern JImage MonitorTabNormal;
extern JImage MonitorTabSelected;
extern JImage RecordTabNormal;
extern JImage RecordTabSelected;
extern JImage UserTabNormal;
extern JImage UserTabSelected;
extern JImage SettingTabNormal;
extern JImage SettingTabSelected;
extern JImage ContactsTabNormal;
extern JImage ContactsTabSelected;
extern JImage BackupsTabNormal;
extern JImage BackupsTabSelected;
extern JImage DeviceManageButton;
extern JImage DownloadButton;
extern JImage CreateDeviceButton;
extern JImage ScanDeviceButton;
// Pure white: the skin tints them.
extern JImage PlayBackIcon;
extern JImage MonitoringIcon;
extern JImage TipWindowCorrect;
extern JImage TipWindowError;

// The wait window's animation, white dots on transparency.
inline constexpr int WaitWindowFrameCount = 8;
extern JImage WaitWindowFrames[WaitWindowFrameCount];

// Indexed by a channel status record's state (0 Lost to 9 NotSupport).
inline constexpr int ChannelStateCount = 10;
extern JImage ChannelsIcon[ChannelStateCount];

} // namespace Resources
