/*
 * Passes each Platform request straight to Qt, which gives a modal OK box, an event loop exit with
 * code 0, one pass of pending events and the system date.
 */
#include "common/screens/platform.h"

#include <QApplication>
#include <QMessageBox>

void DesktopPlatform::beep() { QApplication::beep(); }

void DesktopPlatform::messageBox(const QString& title, const QString& text)
{
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

void DesktopPlatform::endProgram() { QCoreApplication::exit(0); }

void DesktopPlatform::letEventsRun() { QCoreApplication::processEvents(); }

QDate DesktopPlatform::today() const { return QDate::currentDate(); }
