/*
 * Shows the start-up windows: an optional splash picture from the setup folder and a small
 * preparing window with an icon, a message and a progress bar. Show registers both window classes,
 * places the preparing window below and to the right of the splash's centre or in the screen's
 * centre, and builds its children. SetRange and Step move the bar and repaint at once with
 * RDW_UPDATENOW, which paints without waiting for queued messages. Close destroys the windows and
 * frees the picture and font; a later call, including the destructor's, finds nothing left to
 * free.
 */
#include "bootstrap/startup_windows.h"

#include <commctrl.h>

#include "platform/files.h"
#include "common/message_table.h"

namespace qv::win {

namespace {

const char* kSplashClass = "QuorvexSplash";
const char* kPreparingClass = "QuorvexPreparing";
// The preparing window's client size; its children are laid out inside it.
constexpr int kClientWidth = 385, kClientHeight = 89;

// The bitmap handle comes from the window's user data and is drawn at the origin at its own size.
LRESULT CALLBACK SplashProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(w, &ps);
        auto picture = reinterpret_cast<HBITMAP>(::GetWindowLongPtrA(w, GWLP_USERDATA));
        if (picture) {
            HDC mem = ::CreateCompatibleDC(dc);
            HGDIOBJ old = ::SelectObject(mem, picture);
            BITMAP bm;
            ::GetObjectA(picture, sizeof bm, &bm);
            ::BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            ::SelectObject(mem, old);
            ::DeleteDC(mem);
        }
        ::EndPaint(w, &ps);
        return 0;
    }
    return ::DefWindowProcA(w, msg, wp, lp);
}

LRESULT CALLBACK PreparingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Static children get a white background, matching the class brush.
    if (msg == WM_CTLCOLORSTATIC) {
        ::SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
    }
    // Swallowing WM_CLOSE keeps the user from closing the window; only Close destroys it.
    if (msg == WM_CLOSE) return 0;
    return ::DefWindowProcA(w, msg, wp, lp);
}

// One WNDCLASSA serves both classes, so the second shares cursor, brush and instance and alone
// gets icon resource 1.
void RegisterClasses(HINSTANCE instance) {
    WNDCLASSA wc = {};
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    wc.lpfnWndProc = SplashProc;
    wc.lpszClassName = kSplashClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::RegisterClassA(&wc);
    wc.lpfnWndProc = PreparingProc;
    wc.lpszClassName = kPreparingClass;
    wc.hIcon = ::LoadIconA(instance, MAKEINTRESOURCEA(1));
    ::RegisterClassA(&wc);
}

}  // namespace

StartupWindows::~StartupWindows() { Close(); }

void StartupWindows::Show(const std::string& setupFolder) {
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    RegisterClasses(instance);
    int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);

    std::string picturePath = setupFolder + "setup.bmp";
    // A missing or unloadable file leaves picture_ null, and then no splash is made.
    if (FileExists(picturePath))
        picture_ = static_cast<HBITMAP>(::LoadImageA(nullptr, picturePath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    RECT splashRect = {};
    if (picture_) {
        BITMAP bm;
        ::GetObjectA(picture_, sizeof bm, &bm);
        // Centred on the screen; e.g. a 400 by 300 picture on a 1024 by 768 screen starts at 312,
        // 234.
        splashRect = {(screenW - bm.bmWidth) / 2, (screenH - bm.bmHeight) / 2, 0, 0};
        splashRect.right = splashRect.left + bm.bmWidth;
        splashRect.bottom = splashRect.top + bm.bmHeight;
        splash_ = ::CreateWindowExA(WS_EX_TOOLWINDOW, kSplashClass, "", WS_POPUP, splashRect.left, splashRect.top,
                                    bm.bmWidth, bm.bmHeight, nullptr, nullptr, instance, nullptr);
        if (splash_) {
            ::SetWindowLongPtrA(splash_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(picture_));
            ::ShowWindow(splash_, SW_SHOWNOACTIVATE);
            ::UpdateWindow(splash_);
        }
    }

    DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER;
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int left, top;
    if (splash_) {
        // Continuing the example, the splash spans 312 to 712 and ends at 534, giving left 562 and
        // top 559, then clamped to keep 45 pixels below and 25 at the right.
        left = splashRect.left + (splashRect.right - splashRect.left) / 2 + 50;
        top = splashRect.bottom + 25;
        if (top > screenH - height - 45) top = screenH - height - 45;
        if (left > screenW - width - 25) left = screenW - width - 25;
    } else {
        left = (screenW - width) / 2;
        top = (screenH - height) / 2;
    }
    preparing_ = ::CreateWindowExA(WS_EX_DLGMODALFRAME, kPreparingClass, MessageText(Msg::WizardCaption).c_str(),
                                   style, left, top, width, height, nullptr, nullptr, instance, nullptr);
    if (!preparing_) return;
    HDC dc = ::GetDC(preparing_);
    // 8 points in pixels for this display; a negative height asks for that character height.
    int pixels = -::MulDiv(8, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    ::ReleaseDC(preparing_, dc);
    font_ = ::CreateFontA(pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
    HWND icon = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, 16, 16, 32, 32, preparing_,
                                  nullptr, instance, nullptr);
    ::SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_INFORMATION))), 0);
    HWND label = ::CreateWindowExA(0, "STATIC", MessageText(Msg::Preparing).c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT,
                                   72, 16, 297, 33, preparing_, nullptr, instance, nullptr);
    ::SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // 353 wide leaves a 16-pixel margin on both sides of the 385-pixel client area.
    progress_ = ::CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 16, 56, 353, 17, preparing_, nullptr,
                                  instance, nullptr);
    ::ShowWindow(preparing_, SW_SHOWNORMAL);
    Repaint();
}

void StartupWindows::SetRange(int count) {
    // Without a window, as in silent mode or after a failed Show, both calls do nothing.
    if (!progress_) return;
    ::SendMessageA(progress_, PBM_SETRANGE32, 0, count);
    ::SendMessageA(progress_, PBM_SETPOS, 1, 0);
    Repaint();
}

void StartupWindows::Step() {
    if (!progress_) return;
    ::SendMessageA(progress_, PBM_DELTAPOS, 1, 0);
    Repaint();
}

void StartupWindows::Repaint() {
    if (preparing_) ::RedrawWindow(preparing_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The splash is repainted only while it is visible.
    if (splash_ && ::IsWindowVisible(splash_)) ::RedrawWindow(splash_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void StartupWindows::Close() {
    if (preparing_) ::DestroyWindow(preparing_);
    if (splash_) ::DestroyWindow(splash_);
    // Children, the progress bar among them, go with their parent, so only the handle is cleared
    // here.
    preparing_ = splash_ = progress_ = nullptr;
    // Freed after the splash is destroyed, because the splash paints from this bitmap.
    if (picture_) ::DeleteObject(picture_);
    if (font_) ::DeleteObject(font_);
    picture_ = nullptr;
    font_ = nullptr;
}

}  // namespace qv::win
