#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace kartelo {

// A file written beside its target and put in its place only by Commit(), as QSaveFile does,
// for any name (see filename.h): a name Qt cannot reach is written through the system's calls
// under its own bytes, never under another name. A symbolic link at the name stays a link, and
// the file it names is replaced.
class TSaveFile
{
public:
    explicit TSaveFile(const QString &name);
    ~TSaveFile(); // cancels an uncommitted file
    TSaveFile(const TSaveFile &) = delete;
    TSaveFile &operator=(const TSaveFile &) = delete;

    // Opens the temporary file for writing, unbuffered; false when none can be made.
    bool Open();
    QFileDevice &Device();
    int Handle() const;
    // Puts the complete, synced file in place of the target; false (the target untouched) when
    // that fails.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Cancel();
    QString ErrorString() const;

private:
    QString name_;
    std::unique_ptr<QSaveFile> qtFile_; // for a name Qt reaches
    QFile file_;                        // else, the temporary file written by its handle
    QByteArray temporary_, target_;     // its name and the target's, as bytes
    QString error_;
};

} // namespace kartelo
