#include "orvelformat.h"
#include "testsupport.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::TempDir;

namespace {

struct ToolRun
{
    int code;
    QByteArray out;
    QString err;
};

// A copy of orvel-doc with its own portable data folder in the test's folder.
ToolRun orvelDoc(const TempDir& home, const QStringList& args, const QString& language = QStringLiteral("fr"))
{
    home.write(QStringLiteral("program/ORVEL_DATA/settings.json"),
               QStringLiteral("{\"language\": \"%1\"}").arg(language).toUtf8());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("LOCALAPPDATA"), home.file(QStringLiteral("local")));
    p.setProcessEnvironment(env);
    p.start(test::programCopy(home, QStringLiteral("orvel-doc")), args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(OrvelDoc, OpensToStandardOutputOrFiles)
{
    TempDir dir;
    dir.write(QStringLiteral("lettre é.txt"), "Bonjour\r\nà vous\r\n");
    const ToolRun r = orvelDoc(dir, {QStringLiteral("open"), dir.file(QStringLiteral("lettre é.txt"))});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QByteArray("<p>Bonjour</p><p>\xC3\xA0 vous</p>\n"));

    const PageSetup a5 = PageSetup().copyWith({.paper = PaperSize::a5, .footer = QStringLiteral("Pied")});
    dir.write(QStringLiteral("doc.orvel"), OrvelFormat::encode(QStringLiteral("<h1>Titre</h1>"), a5));
    const ToolRun files = orvelDoc(dir, {QStringLiteral("open"), dir.file(QStringLiteral("doc.orvel")),
                                     QStringLiteral("--html"), dir.file(QStringLiteral("out.html")),
                                     QStringLiteral("--page"), dir.file(QStringLiteral("page.json"))});
    EXPECT_EQ(files.code, 0) << files.err.toStdString();
    EXPECT_TRUE(files.out.isEmpty());
    EXPECT_EQ(dir.read(QStringLiteral("out.html")), QByteArray("<h1>Titre</h1>"));
    const QByteArray page = dir.read(QStringLiteral("page.json"));
    EXPECT_EQ(PageSetup::fromJson(Json::parse(page.constBegin(), page.constEnd())), a5);
}

TEST(OrvelDoc, SavesEveryFormatTheServiceWrites)
{
    TempDir dir;
    dir.write(QStringLiteral("in.html"), "<h1>Titre</h1><p>a &amp; b</p><p>c<br>d</p>");
    dir.write(QStringLiteral("page.json"), R"({"paper":"letter","orientation":"landscape","pageNumbers":true})");
    const ToolRun native = orvelDoc(dir, {QStringLiteral("save"), QStringLiteral("--html"), dir.file(QStringLiteral("in.html")),
                                      QStringLiteral("--page"), dir.file(QStringLiteral("page.json")),
                                      dir.file(QStringLiteral("out.orvel"))});
    EXPECT_EQ(native.code, 0) << native.err.toStdString();
    const OrvelContent c = OrvelFormat::decode(dir.read(QStringLiteral("out.orvel")));
    EXPECT_EQ(c.html, QStringLiteral("<h1>Titre</h1><p>a &amp; b</p><p>c<br>d</p>"));
    EXPECT_EQ(c.page.paper, PaperSize::letter);
    EXPECT_EQ(c.page.orientation, PageOrientation::landscape);
    EXPECT_TRUE(c.page.pageNumbers);

    const ToolRun text = orvelDoc(dir, {QStringLiteral("save"), QStringLiteral("--html"), dir.file(QStringLiteral("in.html")),
                                    dir.file(QStringLiteral("out.txt"))});
    EXPECT_EQ(text.code, 0) << text.err.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("Titre\r\na & b\r\nc\r\nd"));
}

TEST(OrvelDoc, FailuresGiveAClearMessageAndAnExitCode)
{
    TempDir dir;
    dir.write(QStringLiteral("empty.docx"), QByteArray());
    dir.write(QStringLiteral("in.html"), "<p>x</p>");
    dir.write(QStringLiteral("bad.json"), R"({"marginTopMm":"deux"})");
    struct Row
    {
        QStringList args;
        const char* language;
        int code;
        const char* message;
    } rows[] = {
        {{"open", dir.file("missing.orvel")}, "fr", 1, "Le fichier est introuvable."},
        {{"open", dir.file("missing.orvel")}, "en", 1, "The file was not found."},
        {{"open", dir.file("empty.docx")}, "fr", 1, "Le document est endommagé ou illisible."},
        {{"save", "--html", dir.file("in.html"), dir.file("out.rtf")}, "fr", 1,
         "Ce format ne peut pas être utilisé pour l'enregistrement."},
        {{"save", "--html", dir.file("in.html"), dir.file("out.md")}, "en", 1,
         "This file type is not supported."},
        {{"save", "--html", dir.file("in.html"), "--page", dir.file("bad.json"), dir.file("o.orvel")}, "fr", 1,
         "mise en page illisible"},
        {{"save", "--html", dir.file("nothing.html"), dir.file("o.orvel")}, "fr", 1,
         "Impossible d'accéder au fichier"},
        {{"frobnicate"}, "fr", 2, "usage:"},
        {{"open"}, "fr", 2, "usage:"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = orvelDoc(dir, r.args, QString::fromLatin1(r.language));
        EXPECT_EQ(run.code, r.code);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.message))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("o.orvel"))));
}
