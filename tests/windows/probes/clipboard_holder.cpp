// clipboard_holder.exe: opens the clipboard and never closes it, as a program
// that hangs while it has the clipboard open does. Says "held" on standard
// error once it holds it; ends only when it is ended. Exit status 1 when the
// clipboard could not be opened.
#include <windows.h>

#include <cstdio>

int wmain() {
    // Opened for a window of its own, as programs do: wine lets another open
    // for no window pass a clipboard that is open for none.
    const HWND window = CreateWindowExW(0, L"STATIC", L"clipboard holder", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window || !OpenClipboard(window)) return 1;
    std::fputs("held\n", stderr);
    std::fflush(stderr);
    for (;;) Sleep(INFINITE);
}
