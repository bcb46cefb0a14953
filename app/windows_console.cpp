#include "app/windows_console.h"

#include <windows.h>

#include <cstdio>

namespace vistrel {
namespace {

// Whether a standard handle leads anywhere: a console, a pipe or a file.
bool Leads(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole() {
    const bool out = Leads(STD_OUTPUT_HANDLE);
    const bool err = Leads(STD_ERROR_HANDLE);
    if (out && err) return;
    // No console to attach to (started from Explorer or a shortcut): the text
    // goes nowhere, as it did before. A program that has a console already
    // (wine gives window programs their parent's) writes to that.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace vistrel
