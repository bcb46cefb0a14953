// Standard output for a window program on Windows.
//
// tavorix.exe is a window program (no console window opens beside it), so
// Windows starts it without standard output or error when it is run from a
// console: --help and --version would print nothing. UseParentConsole() gives
// a stream that has nowhere to go the console of the program that started it,
// if there is one. Streams that already lead somewhere (a pipe, a file) are
// left as they are. Elsewhere it does nothing.
#pragma once

namespace vistrel {

#ifdef _WIN32
void UseParentConsole();
#else
inline void UseParentConsole() {}
#endif

}  // namespace vistrel
