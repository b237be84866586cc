#pragma once

#include <QByteArray>
#include <QString>
#include <QImage>
#include <QTemporaryDir>

class QWidget;

#include <functional>

namespace orvel::test {

// A fresh folder removed after the test.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Runs the event loop until pred() holds or the deadline passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 10000);

// Captures what the code under test writes to std::cerr.
class CerrCapture
{
public:
    CerrCapture();
    ~CerrCapture();
    QString text() const;

private:
    std::streambuf* m_old;
    struct Buffer;
    Buffer* m_buffer;
};

// Saves a picture of the widget to $ORVEL_SCREENSHOTS/<name>.png when that variable is set, so
// anyone can look at what a test saw; returns the picture.
QImage shot(QWidget* widget, const QString& name);

// Copies a built program into <dir>/program (its data/ folder linked beside it), so that its
// portable data folder lands in the test's own folder; returns the copy's path.
QString programCopy(const TempDir& dir, const QString& name);

QString binDir();
QString sourceDir();
QString corpusDir();

} // namespace orvel::test
