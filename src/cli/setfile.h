#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

namespace kartelo {
class TCardManager;
} // namespace kartelo

namespace kartelo::cli {

// Reads the card set file into the set as the editor's Open does; "-" reads standard input.
// Returns kExitOk; kExitCannotOpen once "NAME: the open failure (the system's reason)" has
// been reported on standard error; or kExitFailed once "NAME: the error that stopped loading"
// has been printed there. With mustStart, a file that does not begin as every card set file
// begins (setfilestart.h) is refused with kExitFailed before it is read.
int LoadSet(const QString &path, TCardManager &set, bool mustStart = false);

// Writes the set through the editor's save, with the same reports and results.
int SaveSet(const QString &path, TCardManager &set);

// The name of an input as messages give it: "standard input" for "-".
QString InputName(const QString &path);

// The whole of an input file, "-" being standard input: nothing, after the open failure and
// its reason have been reported, when it cannot be opened (kExitCannotOpen), or when reading
// it failed (status kExitFailed).
std::optional<QByteArray> ReadInput(const QString &path, int &status);
// The input opened to be read a piece at a time: the file, or standard input for "-". Null
// when it cannot be opened, the fault reported and status set as ReadInput does.
std::unique_ptr<QIODevice> OpenInput(const QString &path, int &status);

// The system's reason why the file cannot be opened for reading, or be created.
QString OpenFailureReason(const QString &path);
QString CreateFailureReason(const QString &path);

} // namespace kartelo::cli
