#include "platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QCoreApplication>
#include <QStandardPaths>

namespace orvel::platform {

namespace {

QString envPath(const char* name)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value;
}

} // namespace

QString localAppDataRoot()
{
    // LOCALAPPDATA wins so that a Windows-style environment (and the tests) can move the folder.
    if (const QString v = envPath("LOCALAPPDATA"); !v.isEmpty())
        return v;
    if (const QString v = envPath("XDG_DATA_HOME"); !v.isEmpty())
        return v;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

bool isSandboxedInstall()
{
    return QFileInfo::exists(QStringLiteral("/.flatpak-info"))
           || !qEnvironmentVariableIsEmpty("FLATPAK_ID") || !qEnvironmentVariableIsEmpty("SNAP");
}

QString sofficeFileName()
{
    return QStringLiteral("soffice");
}

QStringList systemSofficeCandidates()
{
    QStringList out;
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            out << found;
    }
    out << QStringLiteral("/usr/lib/libreoffice/program/soffice");
    return out;
}

QStringList fontDirectories()
{
    // fontconfig's standard roots; the scan itself does not recurse, so every sub-folder is
    // listed here in a stable order.
    const QStringList roots = {
        QStringLiteral("/usr/share/fonts"),
        QStringLiteral("/usr/local/share/fonts"),
        (envPath("XDG_DATA_HOME").isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share")
                                            : envPath("XDG_DATA_HOME"))
            + QStringLiteral("/fonts"),
        QDir::homePath() + QStringLiteral("/.fonts"),
    };
    QStringList out;
    for (const QString& root : roots) {
        out << root;
        QStringList subs;
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            subs << it.next();
        subs.sort();
        out << subs;
    }
    out.removeDuplicates();
    return out;
}

QString webEngineHelperPath()
{
    const QString fromEnv = envPath("QTWEBENGINEPROCESS_PATH");
    if (!fromEnv.isEmpty())
        return QFileInfo(fromEnv).isExecutable() ? fromEnv : QString();
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/QtWebEngineProcess");
    candidates << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)
                      + QStringLiteral("/QtWebEngineProcess");
    for (const QString& c : candidates) {
        QFileInfo fi(c);
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return {};
}

} // namespace orvel::platform
