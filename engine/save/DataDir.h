#pragma once
// The directory that holds the player's files: the preferences, the
// analytics record. One per user, outside the game's install.
#include <filesystem>
#include <string>

namespace engine {

// The data directory: the one set with SetDataDir, else $XDG_DATA_HOME/NAME,
// else $HOME/.local/share/NAME, else ./NAME-data, where NAME is the program's
// folder name (SetDataFolderName). It may not exist yet.
std::filesystem::path DataDir();
// The name of the program's folder under the user's data directory. The engine
// knows no game: the program names itself once at start-up; until then "game".
void SetDataFolderName(const std::string& name);
// Uses dir as the data directory (the --data-dir flag, tests); empty restores the default.
void SetDataDir(const std::filesystem::path& dir);
// Replaces path by a file holding contents, creating missing directories. The
// bytes go to a temporary file in the same directory, flushed to disk and then
// renamed over path, so a crash at any moment leaves the old file or the new
// one, never a part of either. Only a regular file is replaced: a link to one
// is written through (the file it leads to is replaced, the link stays, and
// wroteTo says which file that was); a folder, fifo, device or socket, or a
// link to one or to nothing, is refused and left as it is. On failure returns
// false with a message that names the file and the reason, and path is untouched.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents, std::string* error,
                         std::filesystem::path* wroteTo = nullptr);
// Removes the temporary files that WriteFileAtomically left beside path when
// its writer died between creating and renaming them (path.tmp-<pid>). Without
// onlyOfEndedProcesses, only for a caller that holds the folder (FolderLock.h):
// no other writer can be midway through one then. With it, a file whose process
// still runs (or may: another user's) is kept. Returns how many were removed.
int RemoveLeftoverTemporaries(const std::filesystem::path& path, bool onlyOfEndedProcesses = false);

}  // namespace engine
