/*
 * Runs the copied orvel-doc program for a test in two ways: through QProcess when exit code and
 * output are enough, and through fork, execve and wait4 when peak memory, signal and run time are
 * wanted. Both first write a settings file that fixes the language, then point HOME and
 * LOCALAPPDATA into the test's folder, so that the user's own values are not passed on.
 */
#include "toolrun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel::test {

ToolRun orvelDoc(const TempDir& home, const QStringList& args, const QString& language)
{
    home.write(QStringLiteral("program/ORVEL_DATA/settings.json"),
               QStringLiteral("{\"language\": \"%1\"}").arg(language).toUtf8());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("LOCALAPPDATA"), home.file(QStringLiteral("local")));
    p.setProcessEnvironment(env);
    p.start(programCopy(home, QStringLiteral("orvel-doc")), args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

MeasuredRun measuredOrvelDoc(const TempDir& home, const QStringList& args, int timeoutMs)
{
    home.write(QStringLiteral("program/ORVEL_DATA/settings.json"), "{\"language\": \"fr\"}");
    const QByteArray program = QFile::encodeName(programCopy(home, QStringLiteral("orvel-doc")));
    // argv and envp keep raw pointers into these byte arrays, so both stores must stay alive and
    // unchanged until execve.
    std::vector<QByteArray> argStore{program};
    for (const QString& a : args)
        argStore.push_back(QFile::encodeName(a));
    std::vector<QByteArray> envStore;
    for (const QString& e : QProcessEnvironment::systemEnvironment().toStringList()) {
        if (!e.startsWith(QLatin1String("HOME=")) && !e.startsWith(QLatin1String("LOCALAPPDATA=")))
            envStore.push_back(e.toLocal8Bit());
    }
    envStore.push_back("HOME=" + QFile::encodeName(home.path()));
    envStore.push_back("LOCALAPPDATA=" + QFile::encodeName(home.file(QStringLiteral("local"))));
    std::vector<char*> argv, envp;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray errFile = QFile::encodeName(home.file(QStringLiteral("stderr.txt")));

    QElapsedTimer clock;
    clock.start();
    // Everything that allocates comes before the fork: a child of a threaded process may find the
    // heap locked by a thread it does not have.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    MeasuredRun run;
    if (pid < 0)
        return run;
    int status = 0;
    rusage usage{};
    // WNOHANG lets the deadline be checked about every 5 ms. After the kill the loop goes on,
    // because wait4 still has to reap the child and fill in its usage.
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            return run;
        if (clock.elapsed() > timeoutMs && !run.timedOut) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // Linux reports ru_maxrss in kilobytes: 2048 becomes 2097152 bytes.
    run.peak = qint64(usage.ru_maxrss) * 1024;
    run.err = QString::fromUtf8(home.read(QStringLiteral("stderr.txt")));
    return run;
}

} // namespace orvel::test
