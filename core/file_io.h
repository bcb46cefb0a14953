// Reading a whole small file, and replacing a file all or nothing.
//
// Paths are UTF-8. Both functions report a failure as false plus one short
// reason in *error (error may be null); neither throws except std::bad_alloc.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vistrel {

// Reads the whole regular file at path (a symbolic link is followed) into
// contents. Never blocks and never opens anything but a regular file: a FIFO,
// socket, device or folder at the path, or at the end of a symbolic link, is
// refused with "not a regular file", a file of more than maxBytes with
// "larger than N bytes", and any other failure with the system's text
// ("No such file or directory", "Permission denied"). On failure contents is
// left as it was.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& contents,
                     std::string* error);

// Replaces the file at path with data, all or nothing. The data goes to a new
// file ".NAME.XXXXXX" in the same folder, every write checked, flushed to the
// disk, then renamed over the old file, and the folder is flushed too. On any
// failure the new file is removed, the old one stays exactly as it was and
// *error says why, with the system's text where there is one ("No space left
// on device", "Permission denied").
//
// - Anything at path that is not a regular file (folder, FIFO, socket, device)
//   is refused with "not a regular file" and never opened.
// - A symbolic link to a regular file stays a link: its target is replaced, in
//   the target's own folder. A link to nothing (a "dangling link", as a
//   dotfile manager leaves before the first save) stays a link too: the file it
//   points at is made, where its folder exists. A link to anything else is
//   refused like the thing it points at.
// - The old file's permission bits are kept. A new file gets 0644 less the
//   umask, as a program's ordinary files get. The owner is not kept: the new
//   file belongs to whoever writes it.
// - A file the caller may not write (a read-only file, for a user other than
//   root) is refused with "Permission denied", as writing it in place would be,
//   although the folder would allow the rename.
// - Once the rename is done the call succeeds, even if the folder cannot be
//   flushed afterwards: the new contents are in place and the old are gone, so
//   reporting a failure would claim the old file was kept.
// - If the process dies part-way, a ".NAME.XXXXXX" file may be left behind;
//   the file at path is then still the old one.
//
// On Windows the file is replaced with MoveFileExW (write-through), links are
// not followed, and the new file gets the folder's default access rights.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error);

}  // namespace vistrel
