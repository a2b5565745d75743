#pragma once

class QCoreApplication;

namespace kartelo {

// Loads Qt's own Japanese texts (buttons of message boxes, file dialogs, context menus), since
// the editor speaks Japanese whatever the system's locale. Missing translation files leave Qt's
// English texts.
void InstallJapaneseTranslations(QCoreApplication &app);

} // namespace kartelo
