// The files beside a box file: SQLite's logs, scratch files, set-aside copies, and the moves
// between them.
#pragma once

#include <filesystem>
#include <string>

namespace object_store {

// A box file and the files SQLite keeps beside it.
inline constexpr const char* kSideSuffixes[] = {"", "-journal", "-wal", "-shm"};
// Scratch files beside a box: a new box built complete, a copy taken to be checked.
inline constexpr const char* kNewScratchTag = "-new-";
inline constexpr const char* kCheckScratchTag = "-check-";
// A recovery's new box, complete, under "<path>-recovered-<n>": the recovery is decided, and the
// damaged file goes to "<path>-unreadable-<n>".
inline constexpr const char* kRecoveredTag = "-recovered-";
inline constexpr const char* kAsideTag = "-unreadable-";

// Moves from onto to unless to exists (EEXIST then); 0 or errno. Falls back to link and unlink
// where the file system has no such rename.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
void syncFolder(const std::filesystem::path& folder);

// A file of its own beside the box, "<path><tag><pid>.<start>-XXXXXX" (mkstemp): processes
// working on the same box never share one, and the creator's process id and start time in the
// name tell a later open whether it is still at work.
std::filesystem::path uniqueScratch(const std::filesystem::path& path, const std::string& name,
                                    const char* tag);
// Removes the scratch file with its SQLite side files.
void removeScratch(const std::filesystem::path& scratch);
// What a process that ended while it worked on the box left beside it, settled before the box is
// used: a recovery it had decided is finished (see finishRecovery), then the scratch files (and
// their side files) of ended creators are removed (a process killed while it built or checked
// the box; a check copy of a plain box holds every record in the clear).
void settleLeftovers(const std::filesystem::path& path, const std::string& name);

// Where a recovery that sets the box file aside as `aside` keeps its new box meanwhile.
std::filesystem::path recoveredName(const std::filesystem::path& path,
                                    const std::filesystem::path& aside);
// Moves the box file with its side files to `aside` (what is there already stays) and the
// recovered box under the name: the end of a recovery, whoever began it. Where a name under
// `aside` is taken by a file of another's, the files go to the next free aside name instead.
// Returns where they went. StoreError (io) when a move fails; what this call moved is then
// moved back.
std::filesystem::path finishRecovery(const std::filesystem::path& path,
                                     const std::filesystem::path& recovered,
                                     const std::filesystem::path& aside, const std::string& name);

// Log files left beside a box file that is gone belong to that lost box: SQLite would replay
// them into a new file of the same name. They are moved to asideName, never deleted.
void setAsideOrphanedSideFiles(const std::filesystem::path& path, const std::string& name);

// Moves the box file with its side files to asideName (the side files first: a committed write
// left in the log stays with its file) and returns where. On failure whatever moved is moved
// back and StoreError (io) thrown.
std::filesystem::path setAsideFile(const std::filesystem::path& path, const std::string& name);

// StoreError (io) when the box file or a side file is a symbolic link: SQLite would read and
// write the logs beside the link's target, another program's file.
void refuseLinks(const std::filesystem::path& path, const std::string& name);
// The box file exists (a link counts, and is refused later).
bool boxFileExists(const std::filesystem::path& path);
// The logs SQLite folds into a box file when it opens it: a write-ahead log, or the rollback
// journal of a write that did not finish.
bool hasLog(const std::filesystem::path& path);

}  // namespace object_store
