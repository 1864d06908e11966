#include <app/shell/UI.h>

#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/shell/Skin.h>

#include <viewkit/JFont.h>

namespace UI {

void Init()
{
    JFont::SetDefaultFont(JFont("Microsoft YaHei", 12, JFont::Normal, 80));
    Skin::Instance()->SetBackgroundColor(0xFF52B2FA);
    // Taken as unsigned, so a negative value is out of range too.
    const unsigned language = unsigned(SoftwareSettings::Instance()->Language);
    Language::Instance()->SetLanguage(language < Language::NoLanguage ? int(language)
                                                                      : Language::SimplifiedChinese);
}

} // namespace UI
