#pragma once

#include <QString>

// The form name of every screen, by which the application object opens, hides and closes it.
// A screen carries its name as its objectName.
namespace forms {

// Start-up and navigation.
inline const QString kStartUp = QStringLiteral("Form1");
inline const QString kTerms = QStringLiteral("Kyodaku");
inline const QString kDirectionMenu = QStringLiteral("Form5");
inline const QString kVenueMap = QStringLiteral("Form11");
inline const QString kUsageText = QStringLiteral("Form40");

// The racer table and the import.
inline const QString kMainRacer = QStringLiteral("Form2");
inline const QString kImportProgress = QStringLiteral("Form3");
inline const QString kSortProgress = QStringLiteral("Form9");
inline const QString kMissingCard = QStringLiteral("Form18");
inline const QString kNotHeld = QStringLiteral("Form19");
inline const QString kSearch = QStringLiteral("Form4");
inline const QString kDeleteOne = QStringLiteral("Form20");
inline const QString kDeleteAll = QStringLiteral("Form21");
inline const QString kCorrection = QStringLiteral("Form8");
inline const QString kRacerList = QStringLiteral("DispList");
// The import or the sort could not change the racer table.
inline const QString kTableUnchangedNotice = QStringLiteral("Form32");
// A registration number that another racer already holds.
inline const QString kToubanTakenNotice = QStringLiteral("Form33");

// The transfer.
inline const QString kRateFormat = QStringLiteral("Form30");
inline const QString kTransferPreview = QStringLiteral("DispList11");
// The refusal of "[現]を[近]へ" in rate format 3.
inline const QString kRefusalNotice = QStringLiteral("Form16");
// Nouriyoku.Text could not be read or written.
inline const QString kAbilityFileNotice = QStringLiteral("Form31");

// The race-day archive.
inline const QString kSave = QStringLiteral("Form12");
inline const QString kRestore = QStringLiteral("Form55");
inline const QString kRestoreNotice = QStringLiteral("Form17");

} // namespace forms
