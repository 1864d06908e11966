/*
 * Init sets the default font, the skin's accent and the UI language from the settings; Run runs
 * the application loop and then deletes the main window unless it is already gone.
 */
#include <app/shell/UI.h>

#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/shell/Skin.h>

#include <viewkit/JApplication.h>
#include <viewkit/JFont.h>
#include <viewkit/JWindow.h>

#include <memory>

namespace UI {

void Init()
{
    JFont::SetDefaultFont(Skin::Font());
    Skin::Instance()->SetBackgroundColor(0xFF52B2FA);
    // Taken as unsigned, so a negative value is out of range too.
    const unsigned language = unsigned(SoftwareSettings::Instance()->Language);
    Language::Instance()->SetLanguage(language < Language::NoLanguage ? int(language)
                                                                      : Language::SimplifiedChinese);
}

void Run(JWindow* mainWindow)
{
    const std::weak_ptr<const void> alive = mainWindow->SlotToken();
    JApplication::Exec(nullptr);
    // The token expires once the window is destroyed, so a window deleted during the loop is not
    // deleted twice.
    if (!alive.expired())
        delete mainWindow;
}

} // namespace UI
