#include "common/text.h"
#include "engine/run_context.h"
#include "engine/session_start.h"
#include "engine/variable_store.h"
#include "installer/apply_changes_plan.h"
#include "installer/product_queries.h"

namespace qv::win {

// A patch run keeps the product's identity; otherwise the product gets new
// codes now, and its database gets them when the installer runs.
void TransformInstance(RunContext& cx, const ScriptCommand&) {
    if (!IsTrueText(cx.vars.Get("NEWINSTANCE"))) return;
    if (cx.host.FileExists(PatchPathOf(cx.startup.databasePath))) return;
    if (cx.records.originalProductCode.empty()) cx.records.originalProductCode = cx.productCode;
    cx.productCode = NewGuidText();
    cx.revisionCode = NewGuidText();
    cx.records.newInstanceMode = true;
    // Session start's product-state step again, for the new codes.
    PublishProductState(cx);
    bool instanceFile = ReadInstanceFile(cx.host, cx.startup.setupFolder).has_value();
    bool installed = IsTrueText(cx.vars.Get("MAINTENANCE")) || IsTrueText(cx.vars.Get("NEEDSUPGRADE"));
    cx.vars.Define("NEWINSTANCE", BoolText(!instanceFile && installed), "Initialization");
}

}  // namespace qv::win
