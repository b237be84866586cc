// The real program on a virtual X display, driven as a person would: typing into the page,
// then killed outright; started again, it offers the document back.

#include "testsupport.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

#include <zip.h>

using namespace orvel::test;

namespace {

// A private X server; its display number comes from the server itself.
class VirtualDisplay
{
public:
    VirtualDisplay() { restart(); }

    // A server that named its display but takes no client (seen once on a loaded machine:
    // the program then could not open the display) is replaced by a new one.
    void restart()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
        m_display.clear();
        for (int attempt = 0; attempt < 3 && m_display.isEmpty(); ++attempt) {
            if (start() && accepts())
                return;
            m_server.kill();
            m_server.waitForFinished(5000);
            m_display.clear();
        }
    }
    ~VirtualDisplay()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    QString name() const { return m_display; }

    // A client gets through to the server within the time.
    bool accepts(int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QProcess probe;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), m_display);
            probe.setProcessEnvironment(env);
            probe.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
            if (probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit
                && probe.exitCode() == 0)
                return true;
            QThread::msleep(200);
        } while (clock.elapsed() < timeoutMs);
        return false;
    }

private:
    bool start()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp")});
        if (!m_server.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!m_server.canReadLine() && clock.elapsed() < 10000)
            m_server.waitForReadyRead(200);
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        if (!number.isEmpty())
            m_display = QLatin1Char(':') + number;
        return !m_display.isEmpty();
    }

    QProcess m_server;
    QString m_display;
};

class CrashRecovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are installed by scripts/bootstrap";
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        program = programCopy(home, QStringLiteral("orvel-word"));
        data = home.file(QStringLiteral("program/ORVEL_DATA"));
        QDir().mkpath(data);
        // A snapshot every second, so that the test need not wait a minute.
        QFile settings(data + QStringLiteral("/settings.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"autosaveSeconds": 1})");
    }

    void TearDown() override
    {
        for (QProcess* p : {&first, &second}) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    void startProgram(QProcess& p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    QString xdotool(const QStringList& args)
    {
        QProcess x;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        x.setProcessEnvironment(env);
        x.start(QStringLiteral("xdotool"), args);
        x.waitForFinished(10000);
        return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
    }

    // A visible window whose whole title matches the pattern and at least that width (the
    // splash screen carries the program's name too), waiting for it.
    QString window(const QString& title, int minWidth = 0, int timeoutMs = 60000)
    {
        QString found;
        waitUntil([&] {
            const QStringList ids =
                xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& id : ids) {
                const QString geometry = xdotool({"getwindowgeometry", "--shell", id});
                static const QRegularExpression width(QStringLiteral("WIDTH=(\\d+)"));
                const auto m = width.match(geometry);
                if (m.hasMatch() && m.captured(1).toInt() >= minWidth) {
                    found = id;
                    return true;
                }
            }
            return false;
        }, timeoutMs);
        return found;
    }

    // The document.html of each snapshot in the autosave folder, by snapshot id.
    QMap<QString, QString> snapshots() const
    {
        QMap<QString, QString> out;
        const QDir dir(data + QStringLiteral("/autosave"));
        for (const QString& name : dir.entryList({QStringLiteral("*.orvel")}, QDir::Files)) {
            // A snapshot counts once its record is written too (the package goes first): a kill
            // between the two leaves nothing to offer yet.
            if (!dir.exists(name.chopped(6) + QStringLiteral(".json")))
                continue;
            int error = 0;
            zip_t* zip = zip_open(dir.filePath(name).toUtf8().constData(), ZIP_RDONLY, &error);
            if (!zip)
                continue;
            zip_stat_t st;
            if (zip_stat(zip, "document.html", 0, &st) == 0) {
                QByteArray html(qsizetype(st.size), '\0');
                if (zip_file_t* f = zip_fopen(zip, "document.html", 0)) {
                    zip_fread(f, html.data(), st.size);
                    zip_fclose(f);
                }
                out.insert(name.chopped(6), QString::fromUtf8(html));
            }
            zip_close(zip);
        }
        return out;
    }

    bool aSnapshotHolds(const QString& text, int timeoutMs)
    {
        return waitUntil([&] {
            for (const QString& html : snapshots())
                if (html.contains(text))
                    return true;
            return false;
        }, timeoutMs);
    }

    TempDir home;
    VirtualDisplay display;
    QString program;
    QString data;
    QProcess first;
    QProcess second;
};

} // namespace

TEST_F(CrashRecovery, AKilledSessionsTypedTextComesBack)
{
    const QString typed = QStringLiteral("Devoir tape juste avant la panne");
    startProgram(first);
    // The main window's title carries the document's title: "Document sans titre — ORVEL WORD".
    const QString main = window(QStringLiteral(".*ORVEL WORD"), 1000);
    ASSERT_FALSE(main.isEmpty()) << "the main window never showed";
    // Click into the sheet and type; the page may still be starting, so try again if nothing
    // reached it.
    bool kept = false;
    for (int attempt = 0; attempt < 4 && !kept; ++attempt) {
        // The window may be created anew while it is set up: look it up each time.
        const QString target = window(QStringLiteral(".*ORVEL WORD"), 1000);
        xdotool({"mousemove", "--window", target, "500", "380", "click", "1"});
        xdotool({"type", "--delay", "30", typed});
        kept = aSnapshotHolds(typed, 8000);
    }
    ASSERT_TRUE(kept) << "no snapshot of the typed text in "
                      << QDir(data + QStringLiteral("/autosave")).entryList(QDir::Files).join(' ').toStdString()
                      << " " << snapshots().values().join(' ').toStdString();
    const QStringList before = snapshots().keys();
    ASSERT_EQ(before.size(), 1);

    first.kill();  // SIGKILL: no clean end of anything
    ASSERT_TRUE(first.waitForFinished(10000));
    // Once in a fresh-clone run Xvfb itself was gone after the kill (the second start could not
    // open the display). Recovery is the program's business, not the server's: another server
    // takes over, and the run says so.
    if (!display.accepts(3000)) {
        std::cerr << "the virtual display ended with the killed program; starting another"
                  << std::endl;
        display.restart();
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start again";
    }

    startProgram(second);
    const QString question = window(QStringLiteral("Documents récupérés"), 0, 120000);
    ASSERT_FALSE(question.isEmpty()) << "the recovery dialog never showed";
    // Restore is the dialog's default button.
    xdotool({"key", "--clearmodifiers", "Return"});

    // The restored document, dirty again, is kept by the new session; the old snapshot goes
    // only once the new one exists.
    ASSERT_TRUE(waitUntil([&] {
        const QMap<QString, QString> now = snapshots();
        return now.size() == 1 && !now.contains(before.first()) && now.first().contains(typed);
    }, 20000)) << snapshots().keys().join(' ').toStdString();
    // The crashed session's working folder went at the second start.
    QStringList tmp = QDir(data + QStringLiteral("/tmp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(tmp.size(), 1) << tmp.join(' ').toStdString();
}
