// The language selection's system side on Windows.
#pragma once

#include "engine/language_host.h"

namespace qv::win {

// Implements the LanguageHost calls with system functions and the language form; it holds no data
// members of its own, so each call stands alone.
class WinLanguageHost : public LanguageHost {
public:
    std::vector<std::string> FindTranslationFiles(const std::string& folder) override;
    std::string UserDefaultLanguageText() override;
    std::optional<std::size_t> ShowLanguageForm(const std::vector<std::string>& items,
                                                std::size_t preselected) override;
};

}  // namespace qv::win
