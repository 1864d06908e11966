/*
 * Builds the device test fixture. SetUp makes a folder named after the current suite and test,
 * writes the default recorder fixture with a known password and starts the test recorder. It then
 * points a WebDevice at the recorder's loopback port and logs it in. LogIn posts the MD5 of the
 * password with the user name and keeps the returned Token, which Target appends to operation
 * paths.
 */
#include "RecorderSession.h"

#include <app/device/DeviceJson.h>

#include "support/TestEnvironment.h"

#include <nlohmann/json.hpp>

void RecorderSession::SetUp()
{
    auto* test = testing::UnitTest::GetInstance()->current_test_info();
    mFolder = MakeTestFolder(std::string(test->test_suite_name()) + "." + test->name());
    mIdentity.Password = "secret";
    ASSERT_TRUE(WriteDefaultFixture(mFolder, mIdentity));
    mFixture = std::make_unique<RecorderFixture>(mFolder);
    ASSERT_TRUE(mRecorder.Start(mFolder));

    mDevice = std::make_unique<WebDevice>(JString(mFolder + "/Client"), JString(mIdentity.ID));
    mDevice->Address = "127.0.0.1";
    mDevice->Port = mRecorder.Port();
    mDevice->UserName = JString(mIdentity.UserName);
    mDevice->Password = JString(mIdentity.Password);
    ASSERT_TRUE(LogIn(*mDevice));
    // Clearing after the login leaves only the requests the test itself makes.
    mRecorder.ClearRequests();
}

std::string RecorderSession::Target(const std::string& operation) const
{
    return "/Device/" + operation + "?Token=" + mDevice->Token.StdString();
}

bool LogIn(WebDevice& device)
{
    device.BaseURL = JString::Format("http://%s:%d/Device/", device.Address.Data(), device.Port);
    nlohmann::json body = {{"Password", WebDevice::CalculateMD5(device.Password).StdString()},
                           {"UserName", device.UserName.StdString()}};
    HttpRequest request;
    request.RequestMethod = HttpRequest::Method::Post;
    request.Url = device.BaseURL + "Login?ID=" + PercentEncode(device.ID);
    request.Body = DeviceJson::Dump(body);
    HttpClient client;
    auto response = client.Send(request);
    // A missing response or any status other than 200 counts as a refusal.
    if (!response || response->Status != 200)
        return false;
    JString token;
    // The parse runs without exceptions, so a malformed body gives a discarded value instead of
    // throwing.
    if (!DeviceJson::ReadText(nlohmann::json::parse(response->Body, nullptr, false), "Token", token))
        return false;
    device.Token = token;
    return true;
}

std::vector<std::string> Messages(const Device& device)
{
    std::vector<std::string> texts;
    for (auto& text : device.OperationMessages())
        texts.push_back(text.StdString());
    return texts;
}
