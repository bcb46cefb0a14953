// The Win32 backend's stage, on a Windows desktop (under wine: on an X
// display): the pattern in a top-most window of our own at the primary
// monitor's top-left corner, the pointer moved with SetCursorPos.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/screen/windows/windows_screen.h"
#include "tests/platform/screen/screen_stage.h"
#include "tests/support/pattern.h"

namespace vistrel::testing {
namespace {

// It sits at the screen's origin, so the painter's offsets by its left and top make each window
// pixel show the pattern for its own screen position.
constexpr Rect kPatternWindow{0, 0, 400, 300};  // covers what the contract reads

// Answering WM_ERASEBKGND with 1 marks the background as erased, so nothing fills the window
// between paints. Every WM_PAINT rebuilds the whole pattern and copies it in one call.
LRESULT CALLBACK PatternWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcW(window, message, w, l);
    const int width = kPatternWindow.Width(), height = kPatternWindow.Height();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)  // a 32-bit DIB holds 0x00RRGGBB
            pixels[static_cast<std::size_t>(y) * width + x] =
                PatternRgb(kPatternWindow.left + x, kPatternWindow.top + y);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 of `pixels` is the window's top row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // This copies all `height` scan lines from scan 0 to the window's origin without scaling, so
    // the pattern lands one to one.
    SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info,
                      DIB_RGB_COLORS);
    EndPaint(window, &paint);
    return 0;
}

class WindowsStage : public ScreenStage {
  public:
    const char* Name() const override { return "windows"; }
    void SetUp() override {
        // SetUp runs before every test, but the window is made once and kept. Later calls return
        // here, with the pattern still showing.
        if (window_) return;
        WNDCLASSW type{};
        type.lpfnWndProc = PatternWindowProc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"VistrelContractPattern";
        RegisterClassW(&type);
        // With WS_POPUP there is no border or caption, so the client area is the whole window at
        // kPatternWindow. WS_EX_TOPMOST keeps it above other windows for the captures to read.
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, type.lpszClassName, L"pattern",
                                  WS_POPUP | WS_VISIBLE, kPatternWindow.left, kPatternWindow.top,
                                  kPatternWindow.Width(), kPatternWindow.Height(), nullptr, nullptr,
                                  type.hInstance, nullptr);
        UpdateWindow(window_);
    }
    std::unique_ptr<ScreenServices> Make() override { return CreateWindowsScreenServices(); }
    std::vector<Rect> Displays() override {
        std::vector<Rect> displays;
        // The primary monitor is inserted at the front and the others are appended in enumeration
        // order. A monitor whose info cannot be read is skipped, and TRUE keeps the enumeration
        // going.
        EnumDisplayMonitors(
            nullptr, nullptr,
            [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
                MONITORINFO info{};
                info.cbSize = sizeof info;
                if (GetMonitorInfoW(monitor, &info)) {
                    const RECT& r = info.rcMonitor;
                    auto& all = *reinterpret_cast<std::vector<Rect>*>(list);
                    const Rect area{r.left, r.top, r.right, r.bottom};
                    if (info.dwFlags & MONITORINFOF_PRIMARY)
                        all.insert(all.begin(), area);
                    else
                        all.push_back(area);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&displays));
        return displays;
    }
    void MovePointer(Point to) override { SetCursorPos(to.x, to.y); }
    // This marks the whole client area for repaint without erasing. The new WM_PAINT is dispatched
    // in RunEvents.
    void DrawOver(const Rect&) override { InvalidateRect(window_, nullptr, FALSE); }
    bool ReportsChanges() const override { return false; }
    // This drains every queued message of this thread without blocking, which includes the pattern
    // window's paints.
    void RunEvents() override {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

  private:
    HWND window_ = nullptr;
};

// Constructing the registrar adds this stage to ScreenStages, so the contract suites run against
// it.
WindowsStage windowsStage;
const RegisterScreenStage registerWindows{&windowsStage};

}  // namespace
}  // namespace vistrel::testing
