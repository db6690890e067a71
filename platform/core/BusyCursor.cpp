/*
 * Pairs each push on Qt's override-cursor stack with one pop, at scope end or from a zero-delay
 * timer.
 */
#include "core/BusyCursor.h"

#include <QApplication>
#include <QTimer>

TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}

void TBusyCursor::UntilIdle()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(0, qApp, [] { QApplication::restoreOverrideCursor(); });
}
