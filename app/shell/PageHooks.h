#pragma once

#include <corekit/JSignal.h>

#include <memory>

class Device;
class TabPageBase;

// What the main window asks of four of its pages, and what they tell it. The
// pages live in the layer above the shell: each implements its interface,
// so that the main window reaches them typed, without knowing their classes.

// The record page: the player panel's previous and next buttons play the
// neighbouring recordings of its list, and the page is told when its tab
// is selected.
class RecordPageHooks
{
public:
    virtual void OnActivated() = 0;
    virtual void PlayPreviousRecord() = 0;
    virtual void PlayNextRecord() = 0;

    // Emitted after a batch of records has been queued for download.
    JSignal<> DownloadsQueued;

protected:
    ~RecordPageHooks() = default;
};

// The settings page: a device's settings, or a line's, selected from another
// page. The device is one the registry handed out: one no longer registered
// selects nothing. Channels are 0-based.
class SettingPageHooks
{
public:
    virtual void SelectDevice(const std::shared_ptr<Device>& device) = 0;
    virtual void SelectChannel(const std::shared_ptr<Device>& device, int channel) = 0;

protected:
    ~SettingPageHooks() = default;
};

// The monitor page asks for a line's settings: its registered device and the
// 0-based channel.
class MonitorPageHooks
{
public:
    JSignal<std::shared_ptr<Device>, int> ChannelSettingsRequested;

protected:
    ~MonitorPageHooks() = default;
};

// The device management page asks for a registered device's settings.
class DeviceManagePageHooks
{
public:
    JSignal<std::shared_ptr<Device>> DeviceSettingsRequested;

protected:
    ~DeviceManagePageHooks() = default;
};

// A page as a factory makes it: the tab page, and its hooks (the same
// object). Hooks may be null for a stand-in page, whose requests then do
// nothing.
template <typename PageHooks> struct HookedPage
{
    TabPageBase* Page = nullptr;
    PageHooks* Hooks = nullptr;
};
