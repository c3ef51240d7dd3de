#pragma once
// What the screen benchmarks share: a platform that stays quiet and lets events run, and the
// settling of deferred deletions between rounds.

#include "common/screens/platform.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>

class QuietPlatform : public Platform {
public:
    void beep() override {}
    void messageBox(const QString&, const QString&) override {}
    void endProgram() override {}
    void letEventsRun() override { QCoreApplication::processEvents(); }
    QDate today() const override { return QDate::currentDate(); }
};

// Lets deferred deletions and posted events run.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
