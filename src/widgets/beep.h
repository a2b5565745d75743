#pragma once

namespace kartelo {

// The short warning sound of a refused key.
void Beep();

// Replaces what Beep() does (nullptr restores the system beep) and returns the handler that
// was in place. Lets tests count the beeps; the program itself never calls it.
using BeepHandler = void (*)();
BeepHandler SetBeepHandler(BeepHandler handler);

} // namespace kartelo
