/*
 * Checks that JNetwork::GetNetWorkCardList reports the IPv4 addresses the ip tool lists, leaving
 * out those of loopback interfaces. The call must append them after whatever the vector already
 * holds. Run reads a command's whole output through popen and gives an empty string when the pipe
 * cannot be opened.
 */
#include <corekit/JNetwork.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string Run(const char* command)
{
    std::string output;
    FILE* pipe = popen(command, "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    pclose(pipe);
    return output;
}

// Interfaces whose flags include LOOPBACK, from "N: name: <FLAGS> ..." lines.
std::set<std::string> LoopbackInterfaces()
{
    std::set<std::string> names;
    std::istringstream lines(Run("ip -o link show"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string index, name, flags;
        fields >> index >> name >> flags;
        // Names end at the first ':' or '@', which trims both "lo:" and names of the form
        // "eth0@if5:".
        name = name.substr(0, name.find_first_of(":@"));
        // The angle brackets are dropped and the flag list is wrapped in commas, so only a whole
        // LOOPBACK flag matches, not one inside a longer flag name.
        if (("," + flags.substr(1, flags.size() - 2) + ",").find(",LOOPBACK,") != std::string::npos)
            names.insert(name);
    }
    return names;
}

// The addresses of "N: name inet A.B.C.D/len ..." lines, loopback interfaces left out.
JVector<JString> ExpectedAddresses()
{
    std::set<std::string> loopback = LoopbackInterfaces();
    JVector<JString> addresses;
    std::istringstream lines(Run("ip -4 -o addr show"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string index, name, family, address;
        fields >> index >> name >> family >> address;
        if (family == "inet" && !loopback.count(name))
            addresses.Append(JString(address.substr(0, address.find('/'))));
    }
    return addresses;
}

} // namespace

TEST(JNetwork, LocalAddressesAreThoseOfIpWithoutLoopback)
{
    ASSERT_FALSE(LoopbackInterfaces().empty()) << "ip -o link show gave no loopback interface";
    JVector<JString> expected = ExpectedAddresses();
    // The expected list starts with "kept" to show that the call appends rather than replaces.
    expected.Insert(0, "kept");

    JVector<JString> addresses;
    addresses.Append("kept");
    ASSERT_TRUE(JNetwork::GetNetWorkCardList(addresses));
    EXPECT_EQ(addresses, expected);
    EXPECT_FALSE(addresses.Contains("127.0.0.1"));
    EXPECT_FALSE(addresses.Contains("0.0.0.0"));
}
