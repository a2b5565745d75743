#pragma once

namespace kartelo::cli {

// The exit status of kartelo-cli.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1,     // loading, reading, importing or writing stopped with an error
    kExitCannotOpen = 2, // a card set file could not be opened or created
    kExitDiffer = 3,     // diff: the two sets differ
    kExitUsage = 64,     // the command line does not name a verb and its arguments
};

} // namespace kartelo::cli
