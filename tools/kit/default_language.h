// The setup's default language in its translation tables: the kit writes
// its texts from the untranslated ones (the commands' parameters, the pages'
// design texts), so the language dialog offers it without the author
// translating everything into it.
#pragma once

#include "project.h"

namespace qv::kit {

// Adds the default language to the project's translation tables when they
// lack it and fills every entry that has no text in it. Throws KitError for
// an entry whose untranslated text the kit cannot find.
void AddDefaultLanguageTexts(KitProject& project);

}  // namespace qv::kit
