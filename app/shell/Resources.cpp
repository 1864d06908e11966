/*
 * Defines each application image as a namespace-scope object whose constructor reads its file, so
 * every path below is loaded before main runs, in the order written. The two arrays are sized by
 * the header's constants and filled in place, one image per slot.
 */
#include <app/shell/Resources.h>

// Defined in this order, so built in it, and destroyed in the reverse.
namespace Resources {

JImage Logo(JString("Resources/Images/Logo.png"));
JImage AppIcon(JString("Resources/Images/AppIcon.png"));
// Skin::SetBackgroundColor recolours this image's white pixels in place, so the file's pixels are
// only the untinted starting point; PlayBackIcon and MonitoringIcon get the same treatment.
JImage TrackBarButton(JString("Resources/Images/TrackBarButton.png"));
JImage SettingButton(JString("Resources/Images/SettingButton.png"));
JImage PlayButton(JString("Resources/Images/PlayButton.png"));
JImage PauseButton(JString("Resources/Images/PauseButton.png"));
JImage PrevButton(JString("Resources/Images/PrevButton.png"));
JImage NextButton(JString("Resources/Images/NextButton.png"));
JImage Vocal(JString("Resources/Images/Vocal.png"));
JImage Mute(JString("Resources/Images/Mute.png"));
JImage MonitorTabNormal(JString("Resources/Images/MonitorTabNormal.png"));
JImage MonitorTabSelected(JString("Resources/Images/MonitorTabSelected.png"));
JImage RecordTabNormal(JString("Resources/Images/RecordTabNormal.png"));
JImage RecordTabSelected(JString("Resources/Images/RecordTabSelected.png"));
JImage UserTabNormal(JString("Resources/Images/UserTabNormal.png"));
JImage UserTabSelected(JString("Resources/Images/UserTabSelected.png"));
JImage SettingTabNormal(JString("Resources/Images/SettingTabNormal.png"));
JImage SettingTabSelected(JString("Resources/Images/SettingTabSelected.png"));
JImage ContactsTabNormal(JString("Resources/Images/ContactsTabNormal.png"));
JImage ContactsTabSelected(JString("Resources/Images/ContactsTabSelected.png"));
JImage BackupsTabNormal(JString("Resources/Images/BackupsTabNormal.png"));
JImage BackupsTabSelected(JString("Resources/Images/BackupsTabSelected.png"));
JImage DeviceManageButton(JString("Resources/Images/DeviceManageButton.png"));
JImage DownloadButton(JString("Resources/Images/DownloadButton.png"));
JImage CreateDeviceButton(JString("Resources/Images/CreateDeviceButton.png"));
JImage ScanDeviceButton(JString("Resources/Images/ScanDeviceButton.png"));
// These two share the ChannelStatus folder with the state icons but are not part of ChannelsIcon,
// so no state index reaches them.
JImage PlayBackIcon(JString("Resources/Images/ChannelStatus/PlayBack.png"));
JImage MonitoringIcon(JString("Resources/Images/ChannelStatus/Monitoring.png"));
JImage TipWindowCorrect(JString("Resources/Images/TipWindow/Correct.png"));
JImage TipWindowError(JString("Resources/Images/TipWindow/Error.png"));

// An initializer list longer than WaitWindowFrameCount fails to compile, so adding a frame means
// raising the count in the header as well.
JImage WaitWindowFrames[WaitWindowFrameCount] = {
    JImage(JString("Resources/Images/WaitWindow/1.png")),
    JImage(JString("Resources/Images/WaitWindow/2.png")),
    JImage(JString("Resources/Images/WaitWindow/3.png")),
    JImage(JString("Resources/Images/WaitWindow/4.png")),
    JImage(JString("Resources/Images/WaitWindow/5.png")),
    JImage(JString("Resources/Images/WaitWindow/6.png")),
    JImage(JString("Resources/Images/WaitWindow/7.png")),
    JImage(JString("Resources/Images/WaitWindow/8.png")),
};

// A file's place in this list is the state value that selects it: Lost is slot 0 and NotSupport
// slot 9, so reordering these lines changes which icon a state shows.
JImage ChannelsIcon[ChannelStateCount] = {
    JImage(JString("Resources/Images/ChannelStatus/Lost.png")),
    JImage(JString("Resources/Images/ChannelStatus/OnHook.png")),
    JImage(JString("Resources/Images/ChannelStatus/OffHook.png")),
    JImage(JString("Resources/Images/ChannelStatus/Ringing.png")),
    JImage(JString("Resources/Images/ChannelStatus/InComing.png")),
    JImage(JString("Resources/Images/ChannelStatus/Outgoing.png")),
    JImage(JString("Resources/Images/ChannelStatus/AutoAnswer.png")),
    JImage(JString("Resources/Images/ChannelStatus/VoiceActive.png")),
    JImage(JString("Resources/Images/ChannelStatus/VoiceInactive.png")),
    JImage(JString("Resources/Images/ChannelStatus/NotSupport.png")),
};

} // namespace Resources
