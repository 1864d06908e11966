/*
 * Maps a kept gender text to its item's position in the contact editor's gender list, searching
 * the lists of every language, and turns that position back into the current language's text.
 */
#include <app/common/ContactGender.h>
#include <app/common/Language.h>

namespace ContactGender {

namespace {

const Language::EveryLanguage& Lists()
{
    return Language::Instance()->ChildListInEveryLanguage(WindowName, ListName);
}

// The current language when one is loaded, else none.
int Current()
{
    const int language = Language::Instance()->CurrentLanguage;
    return language >= 0 && language < Language::LanguageCount ? language : -1;
}

} // namespace

int Index(const JString& gender)
{
    const Language::EveryLanguage& lists = Lists();
    const int current = Current();
    if (current >= 0) {
        // The current language is searched first, so a text that several languages share takes its
        // position from the list the operator now sees.
        if (int index = lists[size_t(current)].IndexOf(gender); index >= 0)
            return index;
    }
    for (const JVector<JString>& list : lists) {
        if (int index = list.IndexOf(gender); index >= 0)
            return index;
    }
    return -1;
}

JString Shown(const JString& gender)
{
    const int current = Current();
    const int index = Index(gender);
    if (current < 0 || index < 0)
        return gender;
    const JVector<JString>& list = Lists()[size_t(current)];
    return index < list.Size() ? list[index] : gender;
}

} // namespace ContactGender
