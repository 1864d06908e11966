#pragma once

#include <app/common/ContactManager.h>

#include <corekit/JFilePath.h>
#include <corekit/JString.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A contacts book of `count` contacts, loaded from a file in a temporary
// configuration folder that is removed at exit. Contact i has the personal
// number 138 followed by i in eight digits and the company number 010 followed
// by the same digits.
inline ContactManager& BenchContactBook(int count)
{
    static std::string folder;
    static ContactManager* book = [count] {
        std::string pattern = (std::filesystem::temp_directory_path() / "parlon-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        std::atexit([] { std::filesystem::remove_all(folder); });
        auto contacts = nlohmann::json::array();
        for (int i = 0; i < count; ++i) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%08d", i);
            contacts.push_back({{"Name", "Contact " + std::to_string(i)},
                                {"PhoneNumber", std::string("138 ") + digits},
                                {"CompanyName", "Company " + std::to_string(i)},
                                {"CompanyPhone", std::string("010-") + digits}});
        }
        std::string config = JFilePath::AppConfigLocation().StdString();
        std::filesystem::create_directories(config);
        std::ofstream(config + "/Contacts.json") << contacts.dump();
        return ContactManager::Instance();
    }();
    return *book;
}
