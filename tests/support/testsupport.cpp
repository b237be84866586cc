/*
 * Gives the tests temporary files, a wait that keeps Qt events flowing, capture of std::cerr,
 * widget pictures and private copies of built programs. Failing to write a test file throws, while
 * reading one that cannot be opened gives empty bytes.
 */
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QThread>
#include <QWidget>

#include <iostream>
#include <sstream>

namespace orvel::test {

TempDir::TempDir()
    : m_dir(QDir::tempPath() + QStringLiteral("/orvel-test-XXXXXX"))
{
}

void TempDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray TempDir::read(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The condition is tried before the clock, so one that already holds succeeds even with a timeout
// of 0, and once more after expiry. The short sleep leaves time to worker threads. A condition
// that blocks is not interrupted.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

struct CerrCapture::Buffer
{
    std::stringstream stream;
};

CerrCapture::CerrCapture()
    : m_buffer(new Buffer)
{
    m_old = std::cerr.rdbuf(m_buffer->stream.rdbuf());
}

CerrCapture::~CerrCapture()
{
    // The old buffer goes back before the delete, or std::cerr would write to freed memory. Nested
    // captures must end in reverse order.
    std::cerr.rdbuf(m_old);
    delete m_buffer;
}

QString CerrCapture::text() const
{
    return QString::fromStdString(m_buffer->stream.str());
}

QImage shot(QWidget* widget, const QString& name)
{
    const QImage image = widget->grab().toImage();
    const QString dir = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return image;
}

QString programCopy(const TempDir& dir, const QString& name)
{
    const QString folder = dir.file(QStringLiteral("program"));
    QDir().mkpath(folder);
    const QString copy = folder + QLatin1Char('/') + name;
    // A repeated call for the same name reuses the first copy, including anything the program has
    // since written beside it.
    if (!QFile::exists(copy)) {
        QFile::copy(binDir() + QLatin1Char('/') + name, copy);
        QFile::link(binDir() + QStringLiteral("/data"), folder + QStringLiteral("/data"));
    }
    return copy;
}

QString binDir()
{
    // QStringLiteral needs a literal, so this path is fixed when the tests are compiled.
    return QStringLiteral(ORVEL_BIN_DIR);
}

QString sourceDir()
{
    return QStringLiteral(ORVEL_SOURCE_DIR);
}

QString corpusDir()
{
    return QStringLiteral(ORVEL_CORPUS_DIR);
}

} // namespace orvel::test
