#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// Enters a fresh folder for the lifetime of the object; the language files
// given (file name without folder, content) are written to its
// "Resources/Language/" first.
class WorkingFolder
{
public:
    explicit WorkingFolder(const std::string& folder,
                           const std::map<std::string, std::string>& languageFiles = {})
        : mPrevious(std::filesystem::current_path())
    {
        auto languages = std::filesystem::path(folder) / "Resources/Language";
        std::filesystem::create_directories(languages);
        for (auto& [name, content] : languageFiles)
            std::ofstream(languages / name, std::ios::binary) << content;
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(mPrevious); }

    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path mPrevious;
};
