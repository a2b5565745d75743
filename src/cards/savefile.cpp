/*
 * Writes a file through a temporary one in the target's folder, by one of two routes that the
 * constructor fixes from the name: QSaveFile, or mkostemp, fsync and rename on the name's own
 * bytes. A caller opens, writes through Device(), then commits; destruction cancels whatever was
 * not committed. On the second route a non-empty temporary_ means there is still a file to unlink,
 * so cancelling twice does no harm.
 */
#include "savefile.h"

#include "filename.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kartelo {

TSaveFile::TSaveFile(const QString &name) : name_(name)
{
    if (!HasForeignBytes(name))
        qtFile_ = std::make_unique<QSaveFile>(name);
}

TSaveFile::~TSaveFile() { Cancel(); }

bool TSaveFile::Open()
{
    if (qtFile_)
        return qtFile_->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    target_ = FileNameToBytes(name_);
    struct stat status;
    // rename() replaces a link itself, not the file it names, so the link is resolved first.
    if (::lstat(target_.constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target_.constData(), resolved))
            target_ = resolved;
    }
    const qsizetype slash = target_.lastIndexOf('/');
    // The same folder keeps rename() within one file system: "a/b" gives "a/.kartelo-XXXXXX", and
    // a bare name the current folder. mkostemp() overwrites the X's in place, so temporary_ then
    // holds the real name.
    temporary_ = (slash < 0 ? QByteArray() : target_.left(slash + 1)) + ".kartelo-XXXXXX";
    const int handle = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (handle < 0) {
        error_ = qt_error_string(errno);
        temporary_.clear();
        return false;
    }
    // A new file gets the mode any new file gets; an old one's mode is the caller's to keep.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(handle, 0666 & ~mask);
    if (!file_.open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        Cancel();
        return false;
    }
    return true;
}

QFileDevice &TSaveFile::Device()
{
    if (qtFile_)
        return *qtFile_;
    return file_;
}

int TSaveFile::Handle() const { return qtFile_ ? qtFile_->handle() : file_.handle(); }

bool TSaveFile::Commit()
{
    if (qtFile_)
        return qtFile_->commit();
    if (temporary_.isEmpty())
        return false;
    // The order matters: fsync() must succeed before the rename, or a crash could leave the
    // target's name on incomplete data.
    const bool done = file_.error() == QFileDevice::NoError && ::fsync(file_.handle()) == 0
        && ::rename(temporary_.constData(), target_.constData()) == 0;
    // Taken before close(), which may change errno.
    if (!done)
        error_ = qt_error_string(errno);
    file_.close();
    // The rename used up the temporary name; clearing it leaves Cancel() nothing to unlink.
    if (done)
        temporary_.clear();
    Cancel();
    return done;
}

void TSaveFile::Cancel()
{
    if (qtFile_) {
        qtFile_->cancelWriting();
        return;
    }
    file_.close();
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    temporary_.clear();
}

QString TSaveFile::ErrorString() const
{
    if (qtFile_)
        return qtFile_->errorString();
    if (file_.error() != QFileDevice::NoError)
        return file_.errorString();
    return error_;
}

} // namespace kartelo
