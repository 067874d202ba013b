/*
 * Runs one wizard page built from a dialog file and ties its controls to the run's variables and
 * page rules. Create reads and builds the page with a handler table, enters it in a window-to-page
 * map so the one-second timer can find it, and subclasses its window for the system menu and
 * activation. Handlers copy a bound control's value into the variable named by its upper-cased
 * Hint, then refresh the component texts and reapply the rules. FollowVariables moves values the
 * other way inside a BindingSuspension, and the guarded handlers do nothing while bindingSuspended
 * is set. ClickAction turns a control's Tag into the page's outcome, and RefreshProgress redraws
 * the page on screen while the progress lock is held.
 */
#include "wizard/pool_template.h"

#include <commctrl.h>

#include <map>

#include "common/errors.h"
#include "common/text.h"
#include "engine/run_context.h"
#include "platform/files.h"
#include "platform/folder_picker.h"
#include "common/message_table.h"
#include "wizard/toolkit/page_rules.h"
#include "platform/working_folder.h"

namespace qv::win {

namespace {

using toolkit::Control;
using toolkit::Event;

constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kAboutCommand = 1025;

// Maps each page window to its PoolTemplate; Create fills it and the destructor erases the entry.
// TimerProc needs it because a timer callback receives only the window.
std::map<HWND, PoolTemplate*>& PagesByWindow() {
    static std::map<HWND, PoolTemplate*> pages;
    return pages;
}

// The control classes whose click handlers lead to ClickAction.
bool Clickable(const Control& c) {
    for (const char* kind : {"TLabel", "TButton", "TRzBmpButton", "TBitBtn", "TSpeedButton", "TImage", "TShape"})
        if (c.IsA(kind)) return true;
    return false;
}

// Only the page has a taskbar button: a hidden application window that
// carries the program's name is kept out of sight.
void HideApplicationWindow(HWND page) {
    // The application window is looked up by class TApplication and the executable's name without
    // extension, e.g. C:\x\setup.exe gives "setup"; a name without a dot is used whole, and the
    // page itself is never hidden.
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string title = FileNameOfPath(path);
    title = title.substr(0, title.find_last_of('.'));
    HWND app = ::FindWindowA("TApplication", title.c_str());
    if (app != nullptr && app != page) ::ShowWindow(app, SW_HIDE);
}

LRESULT CALLBACK PageWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    switch (message) {
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off because the system uses them
            // internally.
            if ((wp & 0xFFF0) == SC_MINIMIZE) HideApplicationWindow(window);
            // The About item is appended by ResetSystemMenu; returning 0 keeps it from default
            // processing.
            if (wp == kAboutCommand) {
                ::MessageBoxA(window,
                              "Quorvex setup runtime\r\n\r\nInstalls, maintains and removes this product.",
                              "Quorvex", MB_OK | MB_ICONINFORMATION);
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wp) != WA_INACTIVE) HideApplicationWindow(window);
            break;
        default: break;
    }
    // All other messages go on to the window's own procedure.
    return ::DefSubclassProc(window, message, wp, lp);
}

}  // namespace

std::unique_ptr<PoolTemplate> PoolTemplate::Create(WizardState& state, const std::string& formPath) {
    std::unique_ptr<PoolTemplate> self(new PoolTemplate(state));
    {
        // Relative names inside the dialog file (pictures, movies) are the
        // dialog folder's.
        WorkingFolder inDialogFolder(FolderOfPath(formPath));
        // A control that touches an empty removable drive fails quietly.
        ::SetErrorMode(SEM_FAILCRITICALERRORS);
        // ReadWholeFile gives no value when the file cannot be read, and that becomes a
        // ScriptError naming the path.
        auto bytes = ReadWholeFile(formPath);
        if (!bytes) throw ScriptError("Cannot open file \"" + formPath + "\". The system cannot find the file specified");
        toolkit::PageOptions options;
        // The handler table is built before the page so that the event names in the dialog file
        // resolve to these handlers.
        options.handlers = self->Handlers();
        PoolTemplate* page = self.get();
        // The raw pointer stays valid for these lambdas because self owns page_, which holds them.
        options.onCloseQuery = [page](toolkit::Page&) { return page->canClose; };
        // Esc clicks the first visible, enabled clickable control whose Tag is 3, the cancel
        // action; when there is none, nothing happens.
        options.onCancelKey = [page](toolkit::Page& p) {
            for (Control* c : p.controls())
                if (Clickable(*c) && c->Tag() == 3 && ::IsWindowVisible(c->window()) && ::IsWindowEnabled(c->window()))
                    return page->ClickAction(*c);
        };
        self->page_ = toolkit::Page::Create(ReadForm(*bytes), std::move(options));
    }
    // The page is entered in the map before the timer starts, so the first tick finds it.
    PagesByWindow()[self->window()] = self.get();
    self->timer_ = ::SetTimer(self->window(), kProgressTimer, 1000, TimerProc);
    ::SetWindowSubclass(self->window(), PageWindowProc, 1, 0);
    self->key_ = FileNameOfPath(formPath);
    self->page_->root().SetProperty("Hint", self->key_);
    ::SetWindowLongPtrA(self->window(), GWL_EXSTYLE, ::GetWindowLongPtrA(self->window(), GWL_EXSTYLE) | WS_EX_APPWINDOW);
    return self;
}

PoolTemplate::~PoolTemplate() {
    // Without page_, Create threw while reading or building the page, so no timer, subclass or map
    // entry exists to undo.
    if (page_) {
        if (timer_) ::KillTimer(window(), timer_);
        ::RemoveWindowSubclass(window(), PageWindowProc, 1);
        PagesByWindow().erase(window());
    }
}

toolkit::HandlerTable PoolTemplate::Handlers() {
    toolkit::HandlerTable t;
    // Wraps a handler so it returns at once while bindingSuspended is set; values that code pushes
    // into controls are then not written back into variables.
    auto guarded = [this](auto body) {
        return [this, body](Control& c, const Event& e) {
            if (state_.bindingSuspended) return;
            body(c, e);
        };
    };
    // The handler's name is passed on to Write and from there to Define along with the value.
    auto editChange = [this](const char* name) {
        return [this, name](Control& c, const Event&) {
            if (Bound(c)) Write(c, c.Text(), name);
            AfterEditChange(c);
        };
    };
    t["Edit1Change"] = guarded(editChange("Edit1Change"));
    t["MaskEdit1Change"] = guarded(editChange("MaskEdit1Change"));
    auto linesChange = [this](const char* name) {
        return [this, name](Control& c, const Event&) {
            // Multi-line text is stored after passing through EncodeNewlines.
            if (Bound(c)) Write(c, EncodeNewlines(c.Text()), name);
            RefreshComponentTexts();
            ApplyRules();
        };
    };
    t["Memo1Change"] = guarded(linesChange("Memo1Change"));
    t["RichEdit1Change"] = guarded(linesChange("RichEdit1Change"));
    t["CheckBox1Click"] = guarded([this](Control& c, const Event&) {
        if (Bound(c)) Write(c, BoolText(c.Checked()), "CheckBox1Click");
        ApplyRules();
    });
    t["RadioButton1Click"] = guarded([this](Control&, const Event&) {
        // Any radio button's click rewrites the state of every bound radio button, so the one that
        // was turned off is recorded too.
        for (Control* radio : page_->controls())
            if (radio->IsA("TRzRadioButton") && Bound(*radio))
                Write(*radio, BoolText(radio->Checked()), "RadioButton1Click");
        ApplyRules();
    });
    t["ListBox1Click"] = guarded([this](Control& c, const Event&) {
        const int i = c.ItemIndex();
        const auto items = c.Items();
        // A click with no valid selection (index -1) writes nothing but still applies the rules.
        if (Bound(c) && i >= 0 && i < int(items.size())) Write(c, items[i], "ListBox1Click");
        ApplyRules();
    });
    t["CheckListBox1Click"] = guarded([this](Control& c, const Event&) {
        const int i = c.ItemIndex();
        const auto items = c.Items();
        // Unlike the list box handler, an out-of-range index here also skips the rules.
        if (i < 0 || i >= int(items.size())) return;
        if (Bound(c)) Write(c, items[i], "CheckListBox1Click");
        // Tag 1 marks the component list, whose selected item becomes selectedComponent.
        if (c.Tag() == 1) {
            selectedComponent = items[i];
            RefreshComponentTexts();
        }
        ApplyRules();
    });
    // The component views' own handlers run even while binding is suspended.
    auto componentView = [this](Control&, const Event&) {
        RefreshComponentTexts();
        ApplyRules();
    };
    t["CheckListBox1ClickCheck"] = componentView;
    t["TreeView1MouseUp"] = componentView;
    auto textChange = [this](const char* name) {
        return [this, name](Control& c, const Event&) {
            if (Bound(c)) Write(c, c.Text(), name);
            ApplyRules();
        };
    };
    t["ComboBox1Change"] = guarded(textChange("ComboBox1Change"));
    t["ComboBox1Click"] = guarded(textChange("ComboBox1Click"));
    t["TrackBar1Change"] = guarded([this](Control& c, const Event&) {
        // A track bar without a Position property writes "0".
        if (Bound(c)) Write(c, c.Property("Position").value_or("0"), "TrackBar1Change");
        ApplyRules();
    });
    t["TreeView1Change"] = guarded([this](Control& c, const Event& e) {
        if (e.node == nullptr) return;
        if (Bound(c)) Write(c, c.NodeText(e.node), "TreeView1Change");
        if (c.Tag() == 1) {
            // A Tag 1 tree builds the full path from the root, joined with backslashes, e.g. node
            // "Docs" under "Main" gives "Main\Docs".
            std::string path = c.NodeText(e.node);
            for (HTREEITEM up = c.NodeParent(e.node); up != nullptr; up = c.NodeParent(up))
                path = c.NodeText(up) + "\\" + path;
            selectedComponent = path;
        }
        RefreshComponentTexts();
        ApplyRules();
    });
    t["FileListBox1Change"] = guarded([this](Control& c, const Event&) {
        const std::string file = c.Property("FileName").value_or("");
        // The file list writes the file but browses the file's folder.
        FolderBrowserChange(c, "FileListBox1Change", file, FolderOfPath(file));
    });
    t["DirectoryListBox1Change"] = guarded([this](Control& c, const Event&) {
        const std::string folder = c.Property("Directory").value_or("");
        FolderBrowserChange(c, "DirectoryListBox1Change", folder, folder);
    });
    t["DriveComboBox1Change"] = guarded([this](Control& c, const Event&) {
        // Only the first character of Drive is used, e.g. "D" gives "D:\"; an empty Drive gives
        // ":\".
        const std::string drive = c.Property("Drive").value_or("").substr(0, 1) + ":\\";
        FolderBrowserChange(c, "DriveComboBox1Change", drive, drive);
    });
    auto shellChange = [this](const char* name) {
        return [this, name](Control& c, const Event&) {
            const std::string path = c.Property("Path").value_or("");
            FolderBrowserChange(c, name, path, path);
        };
    };
    t["PTShellTree1Change"] = guarded(shellChange("PTShellTree1Change"));
    t["PTShellCombo1Change"] = guarded(shellChange("PTShellCombo1Change"));
    t["PTShellList1Change"] = guarded([this](Control& c, const Event&) {
        const std::string path = c.Property("Path").value_or("");
        // Unlike the other shell views, an empty path is ignored here.
        if (!path.empty()) FolderBrowserChange(c, "PTShellList1Change", path, path);
    });
    auto click = [this](Control& c, const Event&) { ClickAction(c); };
    for (const char* name : {"Label1Click", "Button1Click", "RzBmpButton1Click", "BitBtn1Click", "SpeedButton1Click",
                             "Image1Click", "Shape1MouseUp"})
        t[name] = click;
    // The viewer's hot spots and timed reloads belong to the billboards; a
    // dialog file may name these handlers all the same.
    t["htmlLite1HotSpotClick"] = [](Control&, const Event&) {};
    t["htmlLite1MetaRefresh"] = [](Control&, const Event&) {};
    return t;
}

void PoolTemplate::Write(const Control& c, const std::string& value, const char* handler) {
    // The variable's name is the control's Hint, upper-cased.
    state_.cx.vars.Define(UpperAscii(c.Hint()), value, handler);
}

// The order is component texts, then the controls that follow variables, then the rules, and last
// the focus move.
void PoolTemplate::AfterEditChange(Control& c) {
    RefreshComponentTexts();
    FollowVariables();
    ApplyRules();
    AutoAdvance(c);
}

void PoolTemplate::FolderBrowserChange(Control& c, const char* handler, const std::string& value,
                                       const std::string& browsed) {
    // The browsed folder reaches the target edits only from a control whose Tag is 1.
    if (Bound(c)) Write(c, value, handler);
    FollowVariables();
    if (c.Tag() == 1) ApplyBrowsedFolder(browsed);
    ApplyRules();
}

void PoolTemplate::AutoAdvance(Control& edit) {
    // When an edit with a non-zero MaxLength holds exactly that many characters, focus moves to
    // the root's direct child whose TabOrder is one higher. For example, MaxLength 5 and TabOrder
    // 2 pass focus to TabOrder 3 on the fifth character. A missing TabOrder on the edit makes next
    // 0, and children without a readable TabOrder parse to -2, which never matches.
    const int maxLength = ParseInt32(edit.Property("MaxLength").value_or("0")).value_or(0);
    if (maxLength == 0 || int(edit.Text().size()) != maxLength) return;
    const int next = ParseInt32(edit.Property("TabOrder").value_or("-1")).value_or(-1) + 1;
    for (Control* c : page_->root().children())
        if (c->window() && ParseInt32(c->Property("TabOrder").value_or("")).value_or(-2) == next) {
            ::SetFocus(c->window());
            return;
        }
}

void PoolTemplate::ClickAction(Control& c) {
    // result goes back to Pending on every click, including one made while binding is suspended.
    result = PageOutcome::Pending;
    if (state_.bindingSuspended) return;
    // Tag 1 is Next, 2 is Back, 3 is Cancel after the user confirms, 4 opens a folder picker and 5
    // is a named outcome that carries the control's name.
    switch (c.Tag()) {
        case 1: result = PageOutcome::Next; break;
        case 2: result = PageOutcome::Back; break;
        case 3:
            if (::MessageBoxA(window(), MessageText(Msg::ConfirmCancel).c_str(), "Quorvex",
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
                // RefreshProgress returns this flag to the running operation.
                state_.cx.cancelRequested = true;
                c.SetProperty("Enabled", "False");
                result = PageOutcome::Cancel;
            }
            break;
        case 4: {
            const bool button = c.IsA("TButton") || c.IsA("TRzBmpButton");
            auto chosen = ChooseFolder("", reinterpret_cast<std::uintptr_t>(window()), button);
            // An empty answer from a button's picker is ignored; any other control applies even an
            // empty one.
            if (chosen && (!chosen->empty() || !button)) ApplyBrowsedFolder(*chosen);
            break;
        }
        case 5:
            result = PageOutcome::Named;
            clickedName = c.name();
            break;
        default: break;
    }
    ApplyRules();
}

void PoolTemplate::CaptureTarget() {
    // TARGETDIR is expanded when it is defined, otherwise the empty string is used;
    // DirectoryExists serves as CaptureTargetFolder's existence test.
    const std::string target = state_.cx.vars.Exists("TARGETDIR") ? state_.cx.vars.ExpandPath(state_.cx.vars.Get("TARGETDIR")) : "";
    state_.target = CaptureTargetFolder(target, [](const std::string& p) { return DirectoryExists(p); });
}

void PoolTemplate::ApplyBrowsedFolder(const std::string& folder) {
    // The result is written into every TEdit with Tag 2, and its OnChange is fired so that the
    // edit's own handler stores the value.
    const std::string target = BrowsedTargetFolder(state_.target, folder);
    for (Control* c : page_->controls())
        if (c->className() == "TEdit" && c->Tag() == 2) {
            c->SetText(target);
            c->Fire("OnChange");
        }
    RefreshComponentTexts();
    ApplyRules();
}

void PoolTemplate::FollowVariables() {
    // The suspension covers the whole loop; Tag 100 marks the controls that follow a variable.
    BindingSuspension suspended(state_);
    for (Control* c : page_->controls()) {
        if (c->Tag() != 100) continue;
        const bool edit = c->IsA("TEdit") || c->IsA("TMaskEdit");
        const bool browser = c->IsA("TFileListBox") || c->IsA("TDirectoryListBox") || c->IsA("TDriveComboBox") ||
                             c->IsA("TPTShellTree") || c->IsA("TPTShellList") || c->IsA("TPTShellCombo");
        if (!edit && !browser) continue;
        const std::string value = state_.cx.vars.ExpandPath(state_.cx.vars.Get(UpperAscii(c->Hint())));
        if (edit) {
            c->SetText(value);
        } else if (c->IsA("TFileListBox")) {
            // A file list takes a folder value as its directory, or a file value as its folder
            // plus file name; a value that is neither leaves it unchanged.
            if (DirectoryExists(value)) c->SetProperty("Directory", value);
            else if (FileExists(value)) {
                c->SetProperty("Directory", FolderOfPath(value));
                c->SetProperty("FileName", value);
            }
        } else if (c->IsA("TDirectoryListBox")) {
            if (DirectoryExists(value)) c->SetProperty("Directory", value);
        } else if (c->IsA("TDriveComboBox")) {
            // A drive box changes only when the root of the value's first letter exists.
            if (!value.empty() && DirectoryExists(value.substr(0, 1) + ":\\")) c->SetProperty("Drive", value.substr(0, 1));
        } else if (DirectoryExists(value)) {
            c->SetProperty("Path", value);
        }
    }
}

void PoolTemplate::ApplyRules() {
    toolkit::PageRuleTarget target(*page_);
    qv::ApplyRules(rules, target);
}

void PoolTemplate::RefreshComponentTexts() {
    if (state_.refreshComponentTexts) state_.refreshComponentTexts(*this);
}

void PoolTemplate::ShowProgressValues(Control& bar, const ProgressValues& v) {
    try {
        // PROGRESSMODE is expanded and compared case-sensitively with "MARQUEE"; a switch in
        // either direction changes the PBS_MARQUEE style and starts or stops the animation at a
        // 100 ms step.
        const bool marquee = state_.cx.vars.Exists("PROGRESSMODE") &&
                             state_.cx.vars.ExpandText(state_.cx.vars.Get("PROGRESSMODE")) == "MARQUEE";
        HWND w = bar.window();
        const LONG_PTR style = ::GetWindowLongPtrA(w, GWL_STYLE);
        if (!marquee) {
            if (style & PBS_MARQUEE) {
                ::SendMessageA(w, PBM_SETMARQUEE, FALSE, 0);
                ::SetWindowLongPtrA(w, GWL_STYLE, style & ~LONG_PTR(PBS_MARQUEE));
            }
            // The bar shows the values from ScaleForProgressBar rather than the raw 64-bit ones.
            const ProgressBarValues shown = ScaleForProgressBar(v.minimum, v.maximum, v.position);
            bar.SetProperty("Max", std::to_string(shown.maximum));
            bar.SetProperty("Min", std::to_string(shown.minimum));
            bar.SetProperty("Position", std::to_string(shown.position));
        } else if (!(style & PBS_MARQUEE)) {
            ::SetWindowLongPtrA(w, GWL_STYLE, style | PBS_MARQUEE);
            ::SendMessageA(w, PBM_SETMARQUEE, TRUE, 100);
        }
    } catch (const std::exception&) {
        // If any standard exception occurs, the bar is filled to its Max, or to 100 when Max is
        // unset.
        bar.SetProperty("Position", bar.Property("Max").value_or("100"));
    }
}

bool PoolTemplate::RefreshProgress(std::string caption, std::int64_t minimum, std::int64_t maximum,
                                   std::int64_t position) {
    RunContext& cx = state_.cx;
    // The lock is held for the whole refresh, including the read of the stored values.
    std::lock_guard<std::mutex> guard(cx.progress.lock());
    ProgressValues v{std::move(caption), minimum, maximum, position};
    // The marker replaces all four arguments with the values stored in progress.
    if (v.caption == kKeepProgressMarker) v = cx.progress.ValuesLocked();
    // A silent run reports no cancel, whatever cancelRequested holds.
    if (cx.silent) return false;
    const bool answer = cx.cancelRequested;
    // With no page on screen, the cancel flag is returned without drawing anything.
    if (state_.currentPageId.empty() || state_.pageOnScreen == nullptr) return answer;
    PoolTemplate& shown = *state_.pageOnScreen;
    std::vector<Control*> targets = shown.page_->controls();
    // The root is included in the pass, so it is treated like the other controls.
    targets.push_back(&shown.page_->root());
    for (Control* c : targets) {
        if (c->IsA("TLabel")) {
            // Labels and buttons have OnClick pointed at the page's click handlers and their text
            // expanded again.
            c->SetHandler("OnClick", "Label1Click");
            c->SetText(cx.vars.ExpandText(c->Text()));
        } else if (c->IsA("TButton") || c->IsA("TRzBmpButton")) {
            c->SetHandler("OnClick", "Button1Click");
            c->SetText(cx.vars.ExpandText(c->Text()));
        } else if (c->IsA("TStaticText")) {
            // A static text with Tag 1 shows the progress caption; other static texts are expanded
            // again.
            c->SetText(c->Tag() == 1 ? v.caption : cx.vars.ExpandText(c->Text()));
        } else if ((c->IsA("TProgressBar") || c->IsA("TGauge")) && c->Tag() == 1) {
            if (c->IsA("TGauge")) {
                try {
                    c->SetProperty("MaxValue", std::to_string(v.maximum));
                    c->SetProperty("MinValue", std::to_string(v.minimum));
                    // Progress takes the position truncated to 32 bits.
                    c->SetProperty("Progress", std::to_string(std::int32_t(v.position)));
                } catch (const std::exception&) {
                    c->SetProperty("Progress", c->Property("MaxValue").value_or("100"));
                }
            } else {
                shown.ShowProgressValues(*c, v);
            }
        }
    }
    shown.ApplyRules();
    return answer;
}

// A window not in the map is ignored. The timer is stopped while the refresh runs and then started
// again, and the new id is kept in timer_ for the destructor. A refresh, which reuses the stored
// progress values, happens only while a long operation is active.
void CALLBACK PoolTemplate::TimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
    auto it = PagesByWindow().find(window);
    if (it == PagesByWindow().end()) return;
    PoolTemplate& page = *it->second;
    ::KillTimer(window, id);
    if (page.state_.cx.longOperationActive) page.RefreshProgress(kKeepProgressMarker, 0, 0, 0);
    page.timer_ = ::SetTimer(window, kProgressTimer, 1000, TimerProc);
}

void PoolTemplate::ResetSystemMenu() {
    ::GetSystemMenu(window(), TRUE);
    HMENU menu = ::GetSystemMenu(window(), FALSE);
    ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, kAboutCommand, "About Quorvex...");
}

}  // namespace qv::win
