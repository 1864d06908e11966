#include <corekit/ReplaceFile.h>

#include <corekit/JFile.h>

bool ReplaceFile(const JString& path, std::string_view content)
{
    const JString temporary = path + ".tmp";
    {
        JFile file(temporary);
        if (!file.Open(JFile::WriteOnly | JFile::Truncate | JFile::Create))
            return false;
        if (file.Write(content.data(), int(content.size())) != int(content.size())) {
            file.Close();
            (void)JFile::Remove(temporary);
            return false;
        }
    }
    if (!JFile::Rename(temporary, path)) {
        (void)JFile::Remove(temporary);
        return false;
    }
    return true;
}
