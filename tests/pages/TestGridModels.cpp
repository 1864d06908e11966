/*
 * Runs every page grid model through the shared GridModelTester, as one parameterised test per
 * model. Each case gives the model's name, its column count and a factory that fills the model's
 * source and returns the model. Sources include records, users, a device's online users or channel
 * states, contacts, a copied download, backup files, and registered or found devices. Cases that
 * need a device store it in the test's shared pointer, so it stays alive as long as the model.
 */
#include <app/common/ContactManager.h>
#include <app/device/DeviceManager.h>
#include <app/device/WebDevice.h>
#include <app/pages/BackupModel.h>
#include <app/pages/ChannelStatusModel.h>
#include <app/pages/ContactModel.h>
#include <app/pages/DownloadModel.h>
#include <app/pages/OnlineUserModel.h>
#include <app/pages/RecordModel.h>
#include <app/pages/RegisteredModel.h>
#include <app/pages/ScanDeviceModel.h>
#include <app/pages/UserListModel.h>
#include <app/services/BackupManager.h>
#include <app/services/DownloadManager.h>

#include "support/GridModelTester.h"
#include "support/OffscreenApplication.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

// Every grid model of the pages through the one model tester, each holding
// rows that it takes from its own source.
namespace {

// A device of two channels that is never registered nor connected.
std::shared_ptr<WebDevice> GridModelDevice(const std::string& name)
{
    auto device =
        std::make_shared<WebDevice>(JString(MakeTestFolder("GridModels." + name)), JString("E" + name));
    // Two channels, so the channel status case fills exactly two entries.
    device->Channels = 2;
    return device;
}

struct GridModelCase
{
    const char* name;
    // Expected column count, handed to the tester.
    int columns;
    // Fills the model's source with rows and returns the model over them.
    std::function<std::unique_ptr<JGridListModel>(std::shared_ptr<WebDevice>&)> make;
};

// The case's name in the test's name and messages.
void PrintTo(const GridModelCase& gridCase, std::ostream* stream)
{
    *stream << gridCase.name;
}

// Only the index and the start time vary between records.
RecordItem GridRecord(int index, const char* start)
{
    RecordItem item;
    item.Index = index;
    item.Channel = 1;
    item.Type = 0;
    item.StartTime = start;
    item.Duration = "01:05";
    item.PhoneNumber = "5551234";
    item.Notes = "note";
    return item;
}

const GridModelCase GridModelCases[] = {
    {"RecordModel", RecordModel::Count,
     [](std::shared_ptr<WebDevice>&) {
         auto model = std::make_unique<RecordModel>();
         model->SetRecords({GridRecord(1, "2024-03-01 08:05:09"), GridRecord(2, "2024-03-01 09:00:00")});
         return std::unique_ptr<JGridListModel>(std::move(model));
     }},
    {"UserListModel", UserListModel::Count,
     [](std::shared_ptr<WebDevice>&) {
         UserListData users;
         for (const char* name : {"admin", "clerk"}) {
             UserAccountData account;
             account.UserName = name;
             // Only the first account, added while the list is still empty, gets the first
             // permission, so the two rows differ.
             account.Permission[0] = users.empty();
             account.ChannelsPermission[0] = 1;
             users.push_back(account);
         }
         auto model = std::make_unique<UserListModel>();
         model->SetUsers(users);
         return std::unique_ptr<JGridListModel>(std::move(model));
     }},
    {"OnlineUserModel", OnlineUserModel::Count,
     [](std::shared_ptr<WebDevice>& device) {
         device = GridModelDevice("OnlineUsers");
         device->OnlineUsers.Append({"admin", "127.0.0.1", "2024-03-01 08:00:00", "1.0"});
         device->OnlineUsers.Append({"clerk", "127.0.0.2", "2024-03-01 08:30:00", "1.0"});
         auto model = std::make_unique<OnlineUserModel>();
         model->SetDevice(device);
         return std::unique_ptr<JGridListModel>(std::move(model));
     }},
    {"ChannelStatusModel", ChannelStatusModel::Count,
     [](std::shared_ptr<WebDevice>& device) {
         device = GridModelDevice("ChannelStatus");
         {
             // Channels 0 and 1 are both set to state 1 while the status mutex is held.
             std::lock_guard lock(device->Status.Mutex);
             for (int channel = 0; channel < device->Channels; ++channel) {
                 device->Status.ChannelStatus[channel].Channel = channel;
                 device->Status.ChannelStatus[channel].State = 1;
             }
         }
         auto model = std::make_unique<ChannelStatusModel>();
         model->SetDevice(device);
         return std::unique_ptr<JGridListModel>(std::move(model));
     }},
    {"ContactModel", ContactModel::Count,
     [](std::shared_ptr<WebDevice>&) {
         ContactItem contact;
         contact.Name = "Alice";
         contact.PhoneNumber = "5551234";
         // The model is built with no source, so the contact must already be in the shared contact
         // manager.
         EXPECT_TRUE(ContactManager::Instance()->AddContact(contact));
         return std::unique_ptr<JGridListModel>(std::make_unique<ContactModel>());
     }},
    {"DownloadModel", DownloadModel::Count,
     [](std::shared_ptr<WebDevice>&) {
         const std::string folder = MakeTestFolder("GridModels.Download");
         std::ofstream(folder + "/source.wav") << std::string(3000, 'a');
         DownloadManager* manager = DownloadManager::Instance();
         manager->AddLocalTask(JString(folder + "/source.wav"), JString(folder + "/copy.wav"));
         // Copied, the task no longer changes.
         EXPECT_TRUE(PollUntil([&] {
             manager->Lock();
             const int status = manager->TaskAt(0)->Status;
             manager->Unlock();
             return status == DownloadFinished || status == DownloadFailed;
         }));
         return std::unique_ptr<JGridListModel>(std::make_unique<DownloadModel>());
     }},
    {"BackupModel", BackupModel::Count,
     [](std::shared_ptr<WebDevice>& device) {
         device = GridModelDevice("Backup");
         BackupManager* manager = BackupManager::Instance();
         // EnsureDevice comes before Task(device->ID), whose result is used directly. The files
         // are pushed while the manager is locked.
         manager->EnsureDevice(device.get());
         manager->Lock();
         for (const char* file : {"/backup/240301080509-CH01.wav", "/backup/240301090000-CH02.wav"})
             manager->Task(device->ID)->Files.push_back({JString(file), 4096, 100, BackupFileDone});
         manager->Unlock();
         auto model = std::make_unique<BackupModel>();
         model->SetDeviceID(device->ID);
         return std::unique_ptr<JGridListModel>(std::move(model));
     }},
    {"RegisteredModel", RegisteredModel::Count,
     [](std::shared_ptr<WebDevice>&) {
         // The model is built with no source, so the device is registered in the shared device
         // manager first.
         EXPECT_TRUE(DeviceManager::Instance().RegisterDevice("Front desk", "EGRIDMODELS000000001"));
         return std::unique_ptr<JGridListModel>(std::make_unique<RegisteredModel>());
     }},
    {"ScanDeviceModel", ScanDeviceModel::Count,
     [](std::shared_ptr<WebDevice>&) {
         auto found = std::make_unique<FoundDevice>();
         found->Info.ID = "EGRIDMODELS000000002";
         found->Info.Address = "127.0.0.1";
         found->Info.Port = 8000;
         found->Info.Channels = 4;
         // The found device goes straight into the device manager's list, which the model is built
         // without.
         DeviceManager::Instance().FoundDevices.push_back(std::move(found));
         return std::unique_ptr<JGridListModel>(std::make_unique<ScanDeviceModel>());
     }},
};

// The skin's colours need the toolkit's fonts.
class GridModelCheck : public testing::TestWithParam<GridModelCase>
{
protected:
    OffscreenApplication mApplication;
};

TEST_P(GridModelCheck, KeepsWhatEveryGridModelPromises)
{
    std::shared_ptr<WebDevice> device;
    // device is declared before model, so it is destroyed after the model that may still refer to
    // it.
    const std::unique_ptr<JGridListModel> model = GetParam().make(device);
    EXPECT_TRUE(GridModelTester::Check(*model, GetParam().columns));
}

// Each instance is named after its case, for example
// Pages/GridModelCheck.KeepsWhatEveryGridModelPromises/RecordModel.
INSTANTIATE_TEST_SUITE_P(Pages, GridModelCheck, testing::ValuesIn(GridModelCases),
                         [](const testing::TestParamInfo<GridModelCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
