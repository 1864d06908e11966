#include <app/common/ContactGender.h>
#include <app/common/Language.h>

#include "support/LanguageGuard.h"

#include <gtest/gtest.h>

#include <string>

// The shipped language files, read from the repository root: the editor's
// gender list is 男, 女 in both Chinese and Male, Female in English.

TEST(ContactGender, AKeptGenderIsKnownInEveryLanguageAndShownInTheCurrentOne)
{
    LanguageGuard guard;
    struct Case
    {
        const char* kept;
        int index;
        // As shown in Simplified Chinese, Traditional Chinese, English.
        const char* shown[3];
    } cases[] = {
        {"男", 0, {"男", "男", "Male"}},
        {"女", 1, {"女", "女", "Female"}},
        {"Male", 0, {"男", "男", "Male"}},
        {"Female", 1, {"女", "女", "Female"}},
        // No list holds these: the operator's own text.
        {"Nonbinary", -1, {"Nonbinary", "Nonbinary", "Nonbinary"}},
        {"female", -1, {"female", "female", "female"}},
        {"", -1, {"", "", ""}},
    };
    for (int language : {Language::SimplifiedChinese, Language::TraditionalChinese, Language::English}) {
        Language::Instance()->SetLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kept) + " in language " + std::to_string(language));
            const JString kept(c.kept);
            EXPECT_EQ(ContactGender::Index(kept), c.index);
            EXPECT_EQ(ContactGender::Shown(kept).StdString(), c.shown[language]);
            // Asked about a text made for the call, as a model's cell may be:
            // what it gives outlives that text.
            const JString& shown = ContactGender::Shown(JString(c.kept));
            EXPECT_EQ(shown.StdString(), c.shown[language]);
        }
    }
}
