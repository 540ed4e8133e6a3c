// One way to write a file a user names (exports, PDF reports, files printed to, the person form's ravlo.ini, the
// import's new database): owner-only from the first byte, written into a temporary file beside the target, flushed,
// and given the target's name only when complete, by a rename that never follows a symbolic link at the target.
//
// A target that is a symbolic link is refused with a message naming it: in a folder that others may write to (a
// shared folder, even a sticky one) such a link may have been planted to have the file land somewhere else, such as
// over the user's own database. Where the user did not ask to replace a file, a file that appears at the target
// while the temporary file is being written is not replaced either. Plain C++ over POSIX.
#pragma once

#include <string>

namespace vendrox {

enum class SafeFileStatus
{
    Done,
    TargetIsSymlink, // error names the target; nothing was written
    TargetExists,    // replacing was not allowed and the target exists; nothing was written
    Failed,          // error holds the system's reason and the path; the target is as it was
};

class SafeFileWriter
{
public:
    SafeFileWriter() = default;
    ~SafeFileWriter(); // a temporary file that was not committed is removed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Checks the target (a symbolic link is refused; an existing file is refused unless replace is set) and
    // creates the temporary file beside it with mode 0600. Write through fd() or temporaryPath().
    SafeFileStatus open(const std::string& target, bool replace);
    int fd() const { return m_fd; }
    const std::string& temporaryPath() const { return m_temporary; }
    const std::string& target() const { return m_target; }

    // Flushes and closes the temporary file and gives it the target's name (checked again: a link planted
    // meanwhile is refused, and so is a file when replacing was not allowed); the folder is flushed after.
    SafeFileStatus commit();
    // Removes the temporary file; the target is as it was.
    void cancel();

    // The reason of the last Failed, TargetIsSymlink or TargetExists, in the program's language, naming the path.
    const std::string& error() const { return m_error; }

private:
    SafeFileStatus fail(SafeFileStatus status, const std::string& text);

    std::string m_target;
    std::string m_temporary;
    std::string m_error;
    int m_fd = -1;
    bool m_replace = false;
};

// The message for a target that is a symbolic link.
std::string symlinkTargetText(const std::string& target);

// Gives the file at from (a new file beside to) the name to, never over anything there, a file or a link, also one
// that appeared a moment ago: renameat2 with RENAME_NOREPLACE, or a hard link and an unlink where the file system
// lacks that rename. False with errno set (EEXIST when the name is taken).
bool renameWithoutReplacing(const std::string& from, const std::string& to);

// Whether path is a symbolic link (not followed).
bool isSymlink(const std::string& path);

// Writes text to target through a SafeFileWriter (replacing a regular file there when replace is set); on failure
// fills error and returns false.
bool writeFileSafely(const std::string& target, const std::string& text, bool replace, std::string& error);

} // namespace vendrox
