// The grid models against the data they show: every field a value of its
// own, every column compared with the field it names, and nothing past the
// last row or before the first.

#include <app/common/ContactManager.h>
#include <app/device/DeviceManager.h>
#include <app/pages/ContactModel.h>
#include <app/pages/OnlineUserModel.h>
#include <app/pages/RegisteredModel.h>
#include <app/pages/ScanDeviceModel.h>
#include <app/pages/UserListModel.h>

#include "PageSession.h"
#include "support/EmptyPhoneBook.h"

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The model's rows as texts, under its lock, and null cells on either side.
void ExpectRows(JGridListModel& model, const Rows& expected)
{
    // Locking once around all reads means the row count and every cell come from the same state of
    // the data the model shows.
    model.Lock();
    // The count is checked first so that the loops below never index past the end of expected.
    ASSERT_EQ(model.RowCount(), int(expected.size()));
    for (int row = 0; row < model.RowCount(); ++row) {
        ASSERT_EQ(model.ColumnCount(), int(expected[size_t(row)].size()));
        for (int column = 0; column < model.ColumnCount(); ++column)
            EXPECT_EQ(model.RowData(row, column).ToString().StdString(),
                      expected[size_t(row)][size_t(column)])
                << "row " << row << " column " << column;
    }
    // Row -1 lies one before the first row and RowCount() one past the last; every column there
    // must give a null value rather than a neighbouring row's cell.
    for (int row : {-1, model.RowCount()}) {
        for (int column = 0; column < model.ColumnCount(); ++column)
            EXPECT_TRUE(model.RowData(row, column).IsNull()) << "row " << row << " column " << column;
    }
    model.Unlock();
}

// The phone book must come out empty, and FoundDevices is cleared before the base TearDown;
// DeviceManager is a single instance, so found devices left by one test would otherwise show in
// the next test's ScanDeviceModel.
class ModelsAgainstDataTest : public PageSession
{
protected:
    void TearDown() override
    {
        EXPECT_TRUE(EmptyPhoneBook());
        DeviceManager::Instance().FoundDevices.clear();
        PageSession::TearDown();
    }
};

TEST_F(ModelsAgainstDataTest, ContactColumnsShowTheirOwnFields)
{
    // The model exists before any contact is added, so its rows have to come from ContactManager
    // after construction.
    ContactModel model;
    Rows expected;
    // Each field gets a text that differs by field and by contact, such as "name 1" or "company
    // 2", so a column showing the wrong field or the wrong row fails the comparison.
    for (const std::string n : {"1", "2"}) {
        ContactItem contact;
        contact.Name = JString("name " + n);
        contact.Gender = JString("gender " + n);
        contact.CompanyName = JString("company " + n);
        contact.Position = JString("position " + n);
        contact.PhoneNumber = JString("555000" + n);
        contact.CompanyPhone = JString("777000" + n);
        contact.CompanyAddress = JString("street " + n);
        contact.Note = JString("note " + n);
        ASSERT_TRUE(ContactManager::Instance()->AddContact(contact));
        // Column 0 is expected to read as the text of JVariant(false), so a new contact comes
        // unchecked; the other eight columns follow the fields in the order they were set above.
        expected.push_back({JVariant(false).ToString().StdString(), "name " + n, "gender " + n,
                            "company " + n, "position " + n, "555000" + n, "777000" + n, "street " + n,
                            "note " + n});
    }
    ExpectRows(model, expected);
}

// Five accounts, each with one right of its own: the right shows in its own
// column only.
TEST_F(ModelsAgainstDataTest, EachUserRightShowsInItsOwnColumn)
{
    UserListModel model;
    // The "Yes" and "No" cells expected below are read only after this call.
    model.OnLanguageChanged();
    UserListData users;
    Rows expected;
    for (int right = 1; right <= 5; ++right) {
        UserListData::UserData user;
        user.UserName = JString("user " + std::to_string(right));
        // Rights are numbered 1 to 5 and user n holds only right n, so the row for "user 3" reads
        // "user 3", No, No, Yes, No, No.
        user.Permission[right] = 1;
        users.push_back(user);
        std::vector<std::string> row = {"user " + std::to_string(right)};
        for (int column = 1; column <= 5; ++column)
            row.push_back(column == right ? "Yes" : "No");
        expected.push_back(row);
    }
    model.SetUsers(users);
    ExpectRows(model, expected);
    // User(row) maps a grid row to its account: row 4 is the fifth user, and rows 5 and -1 lie
    // outside the list and give nullptr.
    EXPECT_EQ(model.User(4)->UserName.StdString(), "user 5");
    EXPECT_EQ(model.User(5), nullptr);
    EXPECT_EQ(model.User(-1), nullptr);
}

TEST_F(ModelsAgainstDataTest, RegisteredAndFoundDevicesShowTheirOwnFields)
{
    // shape returns a setup callback for AddRecorder that sets the recorder's model, version and
    // channel count, so that each of these columns differs between the two recorders.
    const auto shape = [](const std::string& model, const std::string& version, int channels) {
        return [=](Recorder& recorder) {
            recorder.identity.DisplayModel = model;
            recorder.identity.Version = version;
            recorder.identity.Channels = channels;
        };
    };
    Recorder& first = AddRecorder("A", Online, shape("Desk model", "4.5.6", 6));
    Recorder& second = AddRecorder("B", Online, shape("Wall model", "7.8.9", 2));
    Rows expected;
    for (Recorder* recorder : {&first, &second}) {
        const RecorderIdentity& identity = recorder->identity;
        expected.push_back({"Recorder " + identity.ID.substr(identity.ID.size() - 1), identity.DisplayModel,
                            std::to_string(identity.Channels), "127.0.0.1",
                            std::to_string(recorder->server.Port()), identity.ID, identity.Version});
    }
    // The model is created after both recorders are registered and must list them in registration
    // order.
    RegisteredModel registered;
    ExpectRows(registered, expected);

    // Found devices: the first column says whether it is registered.
    ScanDeviceModel found;
    found.OnLanguageChanged();
    // Cleared here as well, so the grid holds exactly the two devices pushed below.
    DeviceManager::Instance().FoundDevices.clear();
    Rows foundRows;
    for (int n = 1; n <= 2; ++n) {
        auto device = std::make_unique<FoundDevice>();
        device->Info.ID = JString("EFOUNDDEVICE0000000" + std::to_string(n));
        device->Info.DisplayModel = JString("found model " + std::to_string(n));
        device->Info.Version = JString("v" + std::to_string(n));
        device->Info.Address = JString("127.0.0." + std::to_string(10 + n));
        device->Info.Port = 8000 + n;
        device->Info.Channels = 16 + n;
        // Only the second device is marked registered, so the first column must differ between the
        // rows: "Not registered", then "Registered".
        device->Registered = n == 2;
        DeviceManager::Instance().FoundDevices.push_back(std::move(device));
        foundRows.push_back({n == 2 ? "Registered" : "Not registered", "found model " + std::to_string(n),
                             std::to_string(16 + n), "127.0.0." + std::to_string(10 + n),
                             std::to_string(8000 + n), "EFOUNDDEVICE0000000" + std::to_string(n),
                             "v" + std::to_string(n)});
    }
    ExpectRows(found, foundRows);
}

TEST_F(ModelsAgainstDataTest, OnlineUserColumnsShowTheirOwnFields)
{
    // The recorder stays logged out; with no device set, the model shows no rows, and rows -1 and
    // 0 are null.
    Recorder& recorder = AddRecorder("A", LoggedOut);
    OnlineUserModel model;
    ExpectRows(model, {});
    model.SetDevice(recorder.device);
    Rows expected;
    {
        // OnlineUsers is changed under the device's OnlineUserMutex, and the guard is released at
        // the end of the block, before the model reads the rows.
        std::lock_guard lock(recorder.device->OnlineUserMutex);
        for (const std::string n : {"1", "2"}) {
            OnlineUserItem user;
            user.UserName = JString("user " + n);
            user.Ipaddr = JString("127.0.0.2" + n);
            user.LoginTime = JString("2024-03-01 08:0" + n + ":00");
            user.Version = JString("client " + n);
            recorder.device->OnlineUsers.Append(user);
            expected.push_back({"user " + n, "127.0.0.2" + n, "2024-03-01 08:0" + n + ":00", "client " + n});
        }
    }
    ExpectRows(model, expected);
    // The model is detached from the device before the recorder is torn down.
    model.SetDevice(nullptr);
}

} // namespace
