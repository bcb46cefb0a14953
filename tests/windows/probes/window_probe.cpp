// window_probe.exe TITLE [WIDTH HEIGHT]: what Windows itself says of the
// visible top-level windows titled TITLE, one line each: the window's
// rectangle (GetWindowRect: left, top, right, bottom) and its client area's
// top-left corner on the screen. With WIDTH and HEIGHT, the first such window
// is first asked for that outer size with SetWindowPos, as a program or a user
// dragging a border would. Exit status 1 when there is no such window.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK Look(HWND hwnd, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    wchar_t title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    if (IsWindowVisible(hwnd) && search.title == title) search.found.push_back(hwnd);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: window_probe TITLE [WIDTH HEIGHT]\n");
        return 2;
    }
    SetProcessDPIAware();  // the window's own device pixels, not scaled ones
    Search search{argv[1], {}};
    EnumWindows(Look, reinterpret_cast<LPARAM>(&search));
    if (search.found.empty()) return 1;
    if (argc == 4)
        SetWindowPos(search.found.front(), nullptr, 0, 0, std::wcstol(argv[2], nullptr, 10),
                     std::wcstol(argv[3], nullptr, 10), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND hwnd : search.found) {
        RECT r{};
        POINT client{0, 0};
        GetWindowRect(hwnd, &r);
        ClientToScreen(hwnd, &client);
        std::printf("%ld %ld %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom, client.x,
                    client.y);
    }
    return 0;
}
