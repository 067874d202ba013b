/*
 * Turns a script command into deferred properties. The command's header key names an activation
 * property "A<key>" set to TRUE and value properties "P<key>_<slot>". Each property goes both to
 * the deferred property set and to the parameter log. When tracing is on, it is also traced with
 * the value masked.
 */
#include "actions/deferred_recording.h"

#include "common/errors.h"

namespace qv {

namespace {

void RecordProperty(RunContext& cx, const std::string& name, const std::string& value) {
    cx.records.RecordDeferredProperty(name, value);
    cx.records.AppendParameterLog(name, value);
    // A value may carry a password the script put in a parameter.
    if (cx.trace.enabled()) cx.trace.Line("deferred " + name + "=" + cx.Passwords().Value(name, value));
}

}  // namespace

std::string RecordActivation(RunContext& cx, const ScriptCommand& c) {
    std::string key = cx.script.headerKey(std::size_t(c.position));
    // An empty header key throws ScriptError before anything is recorded.
    if (key.empty()) throw ScriptError("Unable to obtain command headers. Please rebuild your project.");
    RecordProperty(cx, "A" + key, "TRUE");
    return key;
}

void RecordValue(RunContext& cx, const std::string& key, int slot, const std::string& value) {
    // For example, key "12" and slot 2 give the property name "P12_2".
    RecordProperty(cx, "P" + key + "_" + std::to_string(slot), value);
}

void RecordDeferredCommand(RunContext& cx, const ScriptCommand& c, std::initializer_list<ValueSlot> slots) {
    std::string key = RecordActivation(cx, c);
    for (const ValueSlot& s : slots) RecordValue(cx, key, s.slot, cx.ParamPath(c, s.parameter));
}

}  // namespace qv
