#pragma once

class QCoreApplication;

// Installs Qt's own Japanese translations (qtbase_ja from the distribution's Qt translations), so
// that the texts Qt itself shows, as the context menu of a text box, are Japanese. False when the
// translation file is not there: Qt's texts then stay English.
bool installQtTranslations(QCoreApplication& application);
