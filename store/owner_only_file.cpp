/*
 * Creates a file that its owner alone can use, and examines the mode of an existing one. Creation
 * sets and confirms the mode before reporting success, and a failure after the file has been made
 * removes it again.
 */
#include "store/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vendrox {

bool createOwnerOnlyFile(const std::string& path, std::string& error)
{
    // O_CREAT with O_EXCL makes the test for an existing path and the creation one step, so no
    // other process can put a file there in between.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int code = errno;
        if (code == EEXIST)
            error = "Filen finnes fra før og blir ikke endret: " + path;
        else
            error = "Filen " + path + " kunne ikke opprettes: " + std::strerror(code);
        return false;
    }
    // The umask can only take bits away from 0600; fchmod makes the mode exact whatever it was.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        // Saved at once, because close and unlink may overwrite errno.
        const int code = errno;
        ::close(fd);
        ::unlink(path.c_str());
        error = "Filen " + path + " kunne ikke gjøres privat: " + std::strerror(code);
        return false;
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(path.c_str());
        error = "Filen " + path + " kunne ikke opprettes: " + std::strerror(code);
        return false;
    }
    return true;
}

std::string othersCanReadWarning(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // 0640 leaves 040 here and gives the warning; 0600 leaves nothing.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return {};
    return "Databasefilen " + path +
           " kan leses av andre brukere på maskinen. Den inneholder helseopplysninger: gjør den privat med "
           "kommandoen chmod 600.";
}

} // namespace vendrox
