#pragma once

#include <QString>

namespace kartelo {
class TCardManager;
} // namespace kartelo

namespace kartelo::cli {

// Reads the card set file into the set as the editor's Open does. Returns kExitOk;
// kExitCannotOpen once the open failure has been reported on standard error; or
// kExitFailed once the message of the error that stopped loading has been printed there.
int LoadSet(const QString &path, TCardManager &set);

// Writes the set through the editor's save, with the same reports and results.
int SaveSet(const QString &path, TCardManager &set);

} // namespace kartelo::cli
