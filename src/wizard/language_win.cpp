/*
 * Provides the Windows side of the language selection: listing translation files in a folder,
 * reading the user's default language identifier and showing the selection form.
 */
#include <windows.h>

#include "wizard/language_win.h"

#include <algorithm>

#include "common/text.h"
#include "platform/file_facts.h"
#include "wizard/language_form.h"

namespace qv::win {

std::vector<std::string> WinLanguageHost::FindTranslationFiles(const std::string& folder) {
    std::vector<std::string> names;
    // Only files are kept. They are sorted by their upper-cased names, so case does not affect the
    // order, and are then prefixed with folder, which must therefore end in a separator.
    for (const DirectoryEntry& entry : SystemFileView().List(folder, "translations.*"))
        if (!entry.folder) names.push_back(entry.name);
    // The order of an NTFS listing, whatever the file system below.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Upper8Bit(a) < Upper8Bit(b); });
    for (auto& name : names) name = folder + name;
    return names;
}

std::string WinLanguageHost::UserDefaultLanguageText() {
    char buffer[16] = {};
    int n = ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, buffer, sizeof buffer);
    // n includes the terminating zero, so n - 1 characters are kept; 0 (failure) or 1 (an empty
    // value) gives an empty string.
    return n > 1 ? std::string(buffer, std::size_t(n - 1)) : std::string();
}

std::optional<std::size_t> WinLanguageHost::ShowLanguageForm(const std::vector<std::string>& items,
                                                             std::size_t preselected) {
    return TSetLanguage(items, preselected).ShowModal();
}

}  // namespace qv::win
