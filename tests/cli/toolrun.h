#pragma once

#include "testsupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvel::test {

struct ToolRun
{
    int code;
    QByteArray out;
    QString err;
};

// A copy of orvel-doc with its own portable data folder in the test's folder.
ToolRun orvelDoc(const TempDir& home, const QStringList& args,
                 const QString& language = QStringLiteral("fr"));

struct MeasuredRun
{
    // The exit code, or -1 when the program died of a signal or was killed at the deadline.
    int code = -1;
    int signal = 0;
    bool timedOut = false;
    QString err;
    // Peak resident memory of the program, in bytes.
    qint64 peak = 0;
    double seconds = 0;
};

// orvel-doc as in orvelDoc(), started by hand so that its own peak memory can be read when it
// is reaped (QProcess reaps without it); killed when it runs past timeoutMs.
MeasuredRun measuredOrvelDoc(const TempDir& home, const QStringList& args, int timeoutMs = 60000);

} // namespace orvel::test
