#pragma once

#include <app/services/AudioPlayer.h>
#include <app/services/BackupManager.h>
#include <app/services/DownloadManager.h>
#include <app/shell/SoftwareUpdateManager.h>

// The main window shuts the program's services down when it goes, for good.
// A test that ends a main window starts them again, as the next test would
// find them in a process of its own: the player also opens its output anew.
class ServicesGuard
{
public:
    ServicesGuard() = default;
    ~ServicesGuard()
    {
        AudioPlayer::Instance()->Restart();
        BackupManager::Instance()->Restart();
        DownloadManager::Instance()->Restart();
        SoftwareUpdateManager::Instance()->Restart();
    }
    ServicesGuard(const ServicesGuard&) = delete;
    ServicesGuard& operator=(const ServicesGuard&) = delete;
};
