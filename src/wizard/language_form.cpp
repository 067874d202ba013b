/*
 * Builds the language form as an in-memory dialog template, shows it modally and reports the
 * chosen list position. ShowModal lays out five controls in a DialogTemplate and hands a FormState
 * to DialogBoxIndirectParamA. FormProc stores that pointer in DWLP_USER on WM_INITDIALOG, and
 * later messages read it back to paint a white background, draw the globe and record the combo
 * selection on OK. All texts are filled in from the message table when the form opens; the
 * template carries none.
 */
#include <windows.h>

#include "wizard/language_form.h"

#include <algorithm>
#include <vector>

#include "platform/handles.h"
#include "common/message_table.h"

namespace qv::win {

namespace {

// The form's controls. OK and Cancel carry the identifiers that Enter and Esc
// send to a dialog.
enum : WORD { kImage1 = 100, kLabel1 = 101, kLangCombo = 102, kBitBtn1 = IDOK, kBitBtn2 = IDCANCEL };

struct GdiCloser {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
using UniqueGdi = Unique<HGDIOBJ, nullptr, GdiCloser>;

// An in-memory dialog template. Positions are in dialog units of the form's
// font, Tahoma 8 pt, so the system scales the form with the screen's DPI.
class DialogTemplate {
public:
    // Writes the header words in the order DLGTEMPLATE expects, then the point size and font name
    // that DS_SETFONT requires; countAt_ keeps the position of the item count so Item can raise
    // it.
    DialogTemplate(DWORD style, short cx, short cy, const wchar_t* font, WORD points) {
        Dword(style);
        Dword(0);          // extended style
        countAt_ = words_.size();
        Word(0);           // number of items, counted as they are added
        Short(0);
        Short(0);
        Short(cx);
        Short(cy);
        Word(0);           // no menu
        Word(0);           // the standard dialog class
        Word(0);           // the caption is set when the form opens
        Word(points);
        Text(font);
    }

    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom) {
        // The size is counted in WORDs, so an odd count would start the item two bytes past a
        // DWORD boundary and one padding WORD is added first.
        if (words_.size() % 2) Word(0);  // each item starts on a DWORD boundary
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Short(x);
        Short(y);
        Short(cx);
        Short(cy);
        Word(id);
        // 0xFFFF followed by an atom names a predefined window class in place of a class name
        // string.
        Word(0xFFFF);
        Word(classAtom);
        Word(0);  // texts come from the message table when the form opens
        Word(0);  // no creation data
        ++words_[countAt_];
    }

    // Valid only while this object lives and no further item is added, because push_back may move
    // the vector's storage.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Word(WORD w) { words_.push_back(w); }
    void Short(short s) { words_.push_back(WORD(s)); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const wchar_t* text) {
        for (; *text; ++text) Word(WORD(*text));
        Word(0);
    }

    std::vector<WORD> words_;
    std::size_t countAt_ = 0;
};

// The predefined class atoms for button, static and combo box controls.
constexpr WORD kButtonAtom = 0x0080, kStaticAtom = 0x0082, kComboAtom = 0x0085;

// Shared by ShowModal and FormProc through DWLP_USER and kept on ShowModal's stack for the whole
// modal loop; the white brush is created and deleted with it.
struct FormState {
    const std::vector<std::string>* languages;
    std::size_t preselected;
    std::optional<std::size_t> chosen;
    UniqueGdi white{::CreateSolidBrush(RGB(255, 255, 255))};
};

// Image1: a globe, drawn to the size the dialog gave the control so that it
// stays sharp at any DPI.
void DrawGlobe(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The globe is a centred square of the control's shorter side, e.g. a 36 x 30 rectangle gives
    // size 30 with a left offset of 3; a side under 4 pixels gets only the white fill.
    int size = std::min(r.right - r.left, r.bottom - r.top);
    if (size < 4) return;
    int left = r.left + (r.right - r.left - size) / 2, top = r.top + (r.bottom - r.top - size) / 2;
    int right = left + size, bottom = top + size, cx = left + size / 2, cy = top + size / 2;
    // The pen width is 1 below 40 pixels and grows by one for every further 20.
    int line = std::max(1, size / 20);

    UniqueGdi sea(::CreateSolidBrush(RGB(52, 120, 198)));
    UniqueGdi rim(::CreatePen(PS_SOLID, line, RGB(22, 70, 140)));
    UniqueGdi grid(::CreatePen(PS_SOLID, line, RGB(220, 236, 255)));
    // The previous brush and pen are restored at the end, so none of the UniqueGdi objects is
    // still selected into the DC when it is deleted.
    HGDIOBJ oldBrush = ::SelectObject(dc, sea.get());
    HGDIOBJ oldPen = ::SelectObject(dc, rim.get());
    ::Ellipse(dc, left, top, right, bottom);

    ::SelectObject(dc, grid.get());
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    // A quarter inset on each side makes the meridian ellipse about half as wide as the globe.
    int inset = size / 4;
    ::Ellipse(dc, left + inset, top + line, right - inset, bottom - line);  // meridians
    ::MoveToEx(dc, cx, top + line, nullptr);
    ::LineTo(dc, cx, bottom - line);
    ::MoveToEx(dc, left + line, cy, nullptr);  // equator and two parallels
    ::LineTo(dc, right - line, cy);
    // Parallels sit 3/10 of the size above and below the centre and are shortened by a seventh at
    // each end, which keeps them inside the circle, whose half-width there is 4/10.
    int parallel = size * 3 / 10;
    ::MoveToEx(dc, left + size / 7, cy - parallel, nullptr);
    ::LineTo(dc, right - size / 7, cy - parallel);
    ::MoveToEx(dc, left + size / 7, cy + parallel, nullptr);
    ::LineTo(dc, right - size / 7, cy + parallel);

    ::SelectObject(dc, rim.get());
    ::Ellipse(dc, left, top, right, bottom);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
}

void InitForm(HWND dialog, FormState& state) {
    ::SetWindowTextA(dialog, MessageText(Msg::SelectLanguageCaption).c_str());
    ::SetDlgItemTextA(dialog, kLabel1, MessageText(Msg::SelectLanguageText).c_str());
    ::SetDlgItemTextA(dialog, kBitBtn1, MessageText(Msg::OK).c_str());
    ::SetDlgItemTextA(dialog, kBitBtn2, MessageText(Msg::Cancel).c_str());
    HWND combo = ::GetDlgItem(dialog, kLangCombo);
    // The template has no CBS_SORT, so items keep the vector's order and a combo position equals
    // an index into languages.
    for (const auto& language : *state.languages)
        ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(language.c_str()));
    ::SendMessageA(combo, CB_SETCURSEL, WPARAM(state.preselected), 0);
    ::SetForegroundWindow(dialog);
}

INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores it, so messages that arrive before that find no state.
    auto* state = reinterpret_cast<FormState*>(::GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        ::SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        InitForm(dialog, *reinterpret_cast<FormState*>(lParam));
        // TRUE lets the system give focus to the first tab stop.
        return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        if (!state) break;
        ::SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        // Returning the brush paints the form and its labels white; SetBkColor gives the text
        // background the same colour.
        return reinterpret_cast<INT_PTR>(state->white.get());
    case WM_DRAWITEM:
        if (wParam != kImage1) break;
        DrawGlobe(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kBitBtn1) {
            LRESULT selected = ::SendDlgItemMessageA(dialog, kLangCombo, CB_GETCURSEL, 0, 0);
            // CB_ERR means nothing is selected, e.g. with an empty list; chosen then stays empty
            // and ShowModal returns no choice even though OK was pressed.
            if (selected != CB_ERR) state->chosen = std::size_t(selected);
            ::EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == kBitBtn2) {
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

TSetLanguage::TSetLanguage(std::vector<std::string> languages, std::size_t preselected)
    : languages_(std::move(languages)), preselected_(preselected) {}

std::optional<std::size_t> TSetLanguage::ShowModal() {
    // The form is 214 x 74 dialog units, converted to pixels from the average character size of
    // Tahoma 8 pt.
    DialogTemplate form(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 214, 74,
                        L"Tahoma", 8);
    form.Item(SS_OWNERDRAW, 7, 8, 17, 15, kImage1, kStaticAtom);  // 24 x 24 pixels at 96 DPI
    form.Item(SS_LEFT, 30, 8, 177, 18, kLabel1, kStaticAtom);
    form.Item(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 30, 30, 177, 120, kLangCombo, kComboAtom);
    form.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 99, 53, 52, 15, kBitBtn1, kButtonAtom);
    form.Item(BS_PUSHBUTTON | WS_TABSTOP, 155, 53, 52, 15, kBitBtn2, kButtonAtom);

    FormState state{&languages_, preselected_, std::nullopt};
    INT_PTR result = ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), form.get(), nullptr, FormProc,
                                               reinterpret_cast<LPARAM>(&state));
    // Cancel, Esc or the close box (all IDCANCEL) and a failed dialog creation all give no choice.
    if (result != IDOK) return std::nullopt;
    return state.chosen;
}

}  // namespace qv::win
