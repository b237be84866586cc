/*
 * Checks the shipped string table and the methods that turn its rows into English and French
 * texts. The table tests parse the embedded resource and compare keys, texts and placeholders;
 * most text tests hand a list of calls to one helper, which runs each call on an English and a
 * French object and compares both results. Expected texts are written out in full there, so a
 * change of wording in the table has to be repeated here. One test goes through the settings
 * service, which is shared state, and resets it before and after.
 */
#include "localization.h"

#include "settingsservice.h"
#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace orvel;

namespace {

// gtest prints a std::string as text, so a failed comparison shows both wordings.
std::string u8(const QString& s)
{
    return s.toStdString();
}

// Gives an empty list when the resource cannot be opened. Loops over the rows would then pass
// without checking anything, which is why the first test below opens the resource itself and
// asserts that it worked.
QList<StringTableRow> shippedTable()
{
    QFile file(QStringLiteral(":/orvel/strings.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseStringTable(file.readAll());
}

// Returns a set, so order and repetition do not count: "{n} of {total}, {n}" gives n and total. A
// translation may therefore move its arguments around. Names are made of letters only; "{n2}" is
// not taken for a placeholder.
QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("\\{([A-Za-z]+)\\}"));
    QSet<QString> names;
    for (const QRegularExpressionMatch& m : pattern.globalMatch(text))
        names.insert(m.captured(1));
    return names;
}

// One call checked in both languages.
struct BilingualCase
{
    const char* what;
    // A std::function, since some cases capture local values such as a fixed date, which a plain
    // function pointer could not hold.
    std::function<QString(const S&)> call;
    QString en;
    QString fr;
};

// The trace adds the case's name to a failure, and EXPECT rather than ASSERT lets the other
// language and the remaining cases still run.
void checkBoth(const std::vector<BilingualCase>& cases)
{
    const S en(QStringLiteral("en"));
    const S fr(QStringLiteral("fr"));
    for (const BilingualCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(u8(c.call(en)), u8(c.en));
        EXPECT_EQ(u8(c.call(fr)), u8(c.fr));
    }
}

// Local date-times away from any daylight-saving change.
QDateTime local(int y, int mo, int d, int h, int mi)
{
    // Without a time zone argument QDateTime uses local time. The dates under test and the "now"
    // they are compared with are both built here, so the machine's zone does not change the
    // expected texts.
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

} // namespace

TEST(Strings, ShippedTableIsWellFormed)
{
    QFile file(QStringLiteral(":/orvel/strings.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    // The comparison is exact: a carriage return at the end of the header line would fail it.
    EXPECT_EQ(lines.first().toStdString(), "key\ten\tfr");

    const QList<StringTableRow> rows = shippedTable();
    // Every non-empty line after the header must survive parsing.
    qsizetype dataLines = 0;
    // Starts at 1 to leave out the header. The parser drops lines with the wrong number of fields,
    // so a stray tab in a text makes the row count fall below this one.
    for (qsizetype i = 1; i < lines.size(); ++i)
        dataLines += lines[i].trimmed().isEmpty() ? 0 : 1;
    EXPECT_EQ(rows.size(), dataLines);

    QSet<QString> keys;
    for (const StringTableRow& row : rows) {
        SCOPED_TRACE(u8(row.key));
        EXPECT_FALSE(keys.contains(row.key)) << "duplicate key";
        keys.insert(row.key);
        EXPECT_FALSE(row.en.isEmpty());
        EXPECT_FALSE(row.fr.isEmpty());
        // A zero or one form may spell its number out; every other text takes the same arguments.
        if (row.key.endsWith(QStringLiteral(".zero")) || row.key.endsWith(QStringLiteral(".one"))) {
            // contains() with a set asks for a subset: a text with no placeholder passes, and so
            // does one with {n}, but one with {total} fails. Each language is checked apart,
            // because one may show the number where the other spells it out, as in "0 replacements
            // made" and "Aucun remplacement".
            const QSet<QString> count{QStringLiteral("n")};
            EXPECT_TRUE(count.contains(placeholders(row.en)) && count.contains(placeholders(row.fr)));
        } else {
            EXPECT_EQ(placeholders(row.en), placeholders(row.fr)) << "placeholders differ";
        }
    }
    for (const QString& key : keys) {
        if (key.endsWith(QStringLiteral("@linux"))) {
            SCOPED_TRACE(u8(key));
            // "@linux" has six characters, so "title@linux" is looked up as "title".
            EXPECT_TRUE(keys.contains(key.chopped(6))) << "override without its base key";
        }
    }
}

TEST(Strings, EveryPropertyHasBothTexts)
{
    const QStringList properties = S::propertyKeys();
    // The number is fixed on purpose of the check: adding or removing a property means changing it
    // here as well.
    EXPECT_EQ(properties.size(), 332);
    // The sizes agree only if no key is listed twice.
    EXPECT_EQ(QSet<QString>(properties.begin(), properties.end()).size(), properties.size());
    // The method is called delete_() because delete is a C++ keyword; its key has no underscore.
    EXPECT_TRUE(properties.contains(QStringLiteral("delete")));

    std::map<QString, StringTableRow> byKey;
    for (const StringTableRow& row : shippedTable())
        byKey.emplace(row.key, row);
    for (const QString& key : properties) {
        SCOPED_TRACE(u8(key));
        const auto it = byKey.find(key);
        // Stops here on a missing key, since the lines below would read through the end iterator.
        ASSERT_NE(it, byKey.end());
        EXPECT_FALSE(it->second.en.isEmpty());
        EXPECT_FALSE(it->second.fr.isEmpty());
    }
}

// Pins the rules of the table format. The header is recognised by its content and not by its
// position: a first line "a, A, B" is kept as data. Blank lines and lines without exactly three
// fields are left out, and the rows around them still come through.
TEST(Strings, ParseStringTableHandlesEscapesAndBadLines)
{
    struct Case
    {
        const char* what;
        QByteArray input;
        QList<StringTableRow> expected;
    };
    // In these literals \t is a real tab and separates fields, while \\n reaches the parser as a
    // backslash and an n and becomes a line break. An escape it does not know, \q, keeps both
    // characters, and so does a backslash at the very end of a field. In the last case k has two
    // fields and j has four, so both are dropped; m has three and is read although no newline
    // follows it.
    const std::vector<Case> cases = {
        {"header skipped", "key\ten\tfr\na\tA\tÀ\n", {{"a", "A", "À"}}},
        {"no header", "a\tA\tB\n", {{"a", "A", "B"}}},
        {"escapes", "k\tline\\nbreak\tx\\ty\\\\z\n", {{"k", "line\nbreak", "x\ty\\z"}}},
        {"unknown escape kept", "k\ta\\qb\tc\\\n", {{"k", "a\\qb", "c\\"}}},
        {"crlf and blank lines", "key\ten\tfr\r\n\r\nk\tE\tF\r\n\n", {{"k", "E", "F"}}},
        {"wrong field count", "k\tonly\nj\ta\tb\tc\nm\tM\tN", {{"m", "M", "N"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<StringTableRow> rows = parseStringTable(c.input);
        // An ASSERT, because the loop below uses the same index in both lists.
        ASSERT_EQ(rows.size(), c.expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(u8(rows[i].key), u8(c.expected[i].key));
            EXPECT_EQ(u8(rows[i].en), u8(c.expected[i].en));
            EXPECT_EQ(u8(rows[i].fr), u8(c.expected[i].fr));
        }
    }
}

TEST(Strings, PropertiesReadTheirLanguage)
{
    // The comparison is exact, so quotation marks and the spaces inside them count, and the line
    // break must arrive as a real newline.
    checkBoth({
        {"quit", [](const S& s) { return s.quit(); }, "Quit", "Quitter"},
        {"delete", [](const S& s) { return s.delete_(); }, "Delete", "Supprimer"},
        {"intlLocale", [](const S& s) { return s.intlLocale(); }, "en_GB", "fr_FR"},
        {"decimalSeparator", [](const S& s) { return s.decimalSeparator(); }, ".", ","},
        {"languageName", [](const S& s) { return s.languageName(); }, "English (United Kingdom)",
         "Français (France)"},
        {"line break", [](const S& s) { return s.customMarginsShort(); }, "Custom\nmargins",
         "Marges\npersonnalisées"},
        {"typographic quotes", [](const S& s) { return s.pdfNoTextOffer(); },
         "Do you want to open it as \"Faithful to the original\" (pages as pictures)?",
         "Voulez-vous l'ouvrir en mode « Fidèle à l'original » (pages en images) ?"},
    });

    // Any code other than "en" reads as French.
    const S german(QStringLiteral("de"));
    EXPECT_FALSE(german.isEnglish());
    EXPECT_EQ(u8(german.quit()), "Quitter");
    // code() returns what was passed in, not the language the texts are read in: "de" stays "de"
    // while the texts are French.
    EXPECT_EQ(u8(german.code()), "de");
    // A key that is not in the table comes back as the text, so a gap shows up on screen by its
    // name.
    EXPECT_EQ(u8(S(QStringLiteral("en")).text(QStringLiteral("noSuchKey"))), "noSuchKey");
}

TEST(Strings, LinuxWordingReplacesWindowsFacilities)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows keeps the original wording";
#else
    for (const char* code : {"en", "fr"}) {
        SCOPED_TRACE(code);
        const S s{QString::fromLatin1(code)};
        // Only fragments are compared, so the sentences may be reworded as long as the Linux
        // folder, package and engine names stay in and the names of Windows products stay out.
        // Both languages go through the same checks, because these names are not translated.
        EXPECT_TRUE(s.libreOfficeHelp().contains(QStringLiteral("ORVEL_DATA/libreoffice")));
        EXPECT_FALSE(s.libreOfficeHelp().contains(QStringLiteral("Windows")));
        EXPECT_TRUE(s.libreOfficeHelp().contains(QStringLiteral("libreoffice-writer")));
        EXPECT_TRUE(s.webviewMissingTitle().contains(QStringLiteral("Qt WebEngine")));
        EXPECT_FALSE(s.webviewMissingMessage().contains(QStringLiteral("WebView2")));
        EXPECT_FALSE(s.modeStore().contains(QStringLiteral("Microsoft")));
        EXPECT_FALSE(s.locationInstallHint(QStringLiteral("onedrive")).contains(QStringLiteral("Windows")));
        EXPECT_FALSE(s.imageTooBig().contains(QStringLiteral("Paint")));
    }
#endif
}

TEST(Strings, CountsFollowEachLanguagesPlural)
{
    // Zero is where the languages part: English uses the plural, "0 words", and French the
    // singular, "0 mot"; both use the plural from 2 on. Some zero forms have a wording of their
    // own, such as "Aucun remplacement". For the reading time 0 gives a dash, while -3 is raised
    // to 1 minute, so the dash stands for exactly 0 and not for everything below 1.
    checkBoth({
        {"0 chars", [](const S& s) { return s.charCount(0); }, "0 characters", "0 caractère"},
        {"1 char", [](const S& s) { return s.charCount(1); }, "1 character", "1 caractère"},
        {"2 chars", [](const S& s) { return s.charCount(2); }, "2 characters", "2 caractères"},
        {"0 words", [](const S& s) { return s.wordCount(0); }, "0 words", "0 mot"},
        {"1 word", [](const S& s) { return s.wordCount(1); }, "1 word", "1 mot"},
        {"2 words", [](const S& s) { return s.wordCount(2); }, "2 words", "2 mots"},
        {"0 replaced", [](const S& s) { return s.replacedCount(0); }, "0 replacements made",
         "Aucun remplacement"},
        {"1 replaced", [](const S& s) { return s.replacedCount(1); }, "1 replacement made",
         "1 remplacement effectué"},
        {"3 replaced", [](const S& s) { return s.replacedCount(3); }, "3 replacements made",
         "3 remplacements effectués"},
        {"no match", [](const S& s) { return s.matchCount(0, 0); }, "No results", "Aucun résultat"},
        {"2 of 4", [](const S& s) { return s.matchCount(2, 4); }, "2 of 4", "2 sur 4"},
        {"reading 0", [](const S& s) { return s.readingTime(0); }, "—", "—"},
        {"reading 1", [](const S& s) { return s.readingTime(1); }, "≈ 1 min", "≈ 1 min"},
        {"reading 2", [](const S& s) { return s.readingTime(2); }, "≈ 2 min", "≈ 2 min"},
        {"reading negative", [](const S& s) { return s.readingTime(-3); }, "≈ 1 min", "≈ 1 min"},
    });
    // Counts are grouped by the locale.
    EXPECT_EQ(u8(S(QStringLiteral("en")).wordCount(1234)), "1,234 words");
}

TEST(Strings, NumberUsesTheLocaleGrouping)
{
    EXPECT_EQ(u8(S(QStringLiteral("en")).number(1234567)), "1,234,567");

    // Which space character French grouping uses depends on the locale data, so the test asks for
    // some space, the same one in both places, and names none. Seven digits and two separators
    // make 9 characters, with the separators at 1 and 5: "1 234 567".
    const QString fr = S(QStringLiteral("fr")).number(1234567);
    ASSERT_EQ(fr.size(), 9);
    EXPECT_TRUE(fr[1].isSpace()) << u8(fr);
    EXPECT_EQ(fr[1], fr[5]);
    QString digits = fr;
    // Removes both separators at once, as they are the same character.
    digits.remove(fr[1]);
    EXPECT_EQ(u8(digits), "1234567");
}

TEST(Strings, RelativeDateAgainstAFixedNow)
{
    // The current time is an argument, so the results do not depend on the day the test runs.
    const QDateTime now = local(2024, 6, 20, 15, 0);
    const QDateTime justAfterMidnight = local(2024, 6, 20, 0, 10);
    // Days are counted by calendar date, not in spans of 24 hours: 23:30 seen at 00:10 is 40
    // minutes ago and still reads "Yesterday". From 20 June, the 14th is 6 days back and keeps the
    // relative form; the 13th is 7 days back and switches to the full date. A date in the future,
    // here the 21st, is shown as today with its time.
    checkBoth({
        {"earlier today", [&](const S& s) { return s.relativeDate(local(2024, 6, 20, 9, 5), now); },
         "Today 09:05", "Aujourd'hui 09:05"},
        {"yesterday late", [&](const S& s) { return s.relativeDate(local(2024, 6, 19, 23, 59), now); },
         "Yesterday 23:59", "Hier 23:59"},
        {"yesterday seen after midnight",
         [&](const S& s) { return s.relativeDate(local(2024, 6, 19, 23, 30), justAfterMidnight); },
         "Yesterday 23:30", "Hier 23:30"},
        {"two days", [&](const S& s) { return s.relativeDate(local(2024, 6, 18, 8, 0), now); },
         "2 days ago", "Il y a 2 jours"},
        {"six days", [&](const S& s) { return s.relativeDate(local(2024, 6, 14, 8, 0), now); },
         "6 days ago", "Il y a 6 jours"},
        {"seven days", [&](const S& s) { return s.relativeDate(local(2024, 6, 13, 8, 0), now); },
         "13 Jun 2024", "13 juin 2024"},
        {"tomorrow", [&](const S& s) { return s.relativeDate(local(2024, 6, 21, 10, 0), now); },
         "Today 10:00", "Aujourd'hui 10:00"},
    });
}

TEST(Strings, GreetingTurnsAtSixInTheEvening)
{
    // The evening starts at 18:00 sharp and ends at midnight: 17:59 and 00:00 both give the
    // daytime greeting.
    checkBoth({
        {"17:59", [](const S& s) { return s.greeting(local(2024, 6, 20, 17, 59)); }, "Hello", "Bonjour"},
        {"18:00", [](const S& s) { return s.greeting(local(2024, 6, 20, 18, 0)); }, "Good evening",
         "Bonsoir"},
        {"00:00", [](const S& s) { return s.greeting(local(2024, 6, 20, 0, 0)); }, "Hello", "Bonjour"},
    });
}

TEST(Strings, TemplatesFillTheirArguments)
{
    // An argument is put in as it is and not searched again: a path that reads "{reason}" stays
    // so, where filling one name after another over the whole text could turn it into "r". An
    // empty path leaves an empty line in its place, which is why dataErrorMessage expects three
    // line breaks in a row before "(full)".
    checkBoth({
        {"tableSize", [](const S& s) { return s.tableSize(5, 3); }, "5 × 3 table", "Tableau 5 × 3"},
        {"styleHeading", [](const S& s) { return s.styleHeading(2); }, "Heading 2", "Titre 2"},
        {"pageOf", [](const S& s) { return s.pageOf(2, 12); }, "Page 2 of 12", "Page 2 sur 12"},
        {"marginSummary",
         [](const S& s) {
             // The measures arrive already formatted, so their decimal comma stays in the English
             // text too.
             return s.marginSummary(QStringLiteral("2,54 cm"), QStringLiteral("2,5 cm"),
                                    QStringLiteral("1,91 cm"), QStringLiteral("1 cm"));
         },
         "Top 2,54 cm · Bottom 2,5 cm · Left 1,91 cm · Right 1 cm",
         "Haut 2,54 cm · Bas 2,5 cm · Gauche 1,91 cm · Droite 1 cm"},
        {"fileError",
         [](const S& s) { return s.fileError(QStringLiteral("/tmp/a.docx"), QStringLiteral("denied")); },
         "The file could not be accessed:\n/tmp/a.docx\n\n(denied)",
         "Impossible d'accéder au fichier :\n/tmp/a.docx\n\n(denied)"},
        {"argument holding a placeholder",
         [](const S& s) { return s.fileError(QStringLiteral("{reason}"), QStringLiteral("r")); },
         "The file could not be accessed:\n{reason}\n\n(r)",
         "Impossible d'accéder au fichier :\n{reason}\n\n(r)"},
        {"formatNotSavable", [](const S& s) { return s.formatNotSavable(QStringLiteral(".rtf")); },
         "ORVEL WORD cannot save in the \".rtf\" format. Do you want to save a copy as a Word document (.docx)?",
         "ORVEL WORD ne peut pas enregistrer au format « .rtf ». Voulez-vous enregistrer une copie au "
         "format Word (.docx) ?"},
        {"exportDone", [](const S& s) { return s.exportDone(QStringLiteral("/home/u/a.pdf")); },
         "The PDF was saved here:\n/home/u/a.pdf", "Le PDF a été enregistré ici :\n/home/u/a.pdf"},
        {"saveChangesQuestion", [](const S& s) { return s.saveChangesQuestion(QStringLiteral("Notes")); },
         "Do you want to save the changes made to \"Notes\"?",
         "Voulez-vous enregistrer les modifications apportées à « Notes » ?"},
        {"pdfModeIntro", [](const S& s) { return s.pdfModeIntro(QStringLiteral("scan.pdf")); },
         "How do you want to open \"scan.pdf\"?", "Comment voulez-vous ouvrir « scan.pdf » ?"},
        {"dataErrorMessage", [](const S& s) { return s.dataErrorMessage(QString(), QStringLiteral("full")); },
         "ORVEL WORD could not write to its data folder:\n\n\n(full)\n\nPlace the program in a folder you "
         "can write to (for example Documents or a USB drive).",
         "ORVEL WORD n'a pas pu écrire dans son dossier de données :\n\n\n(full)\n\nPlacez le programme "
         "dans un dossier où vous avez le droit d'écrire (par exemple Documents ou une clé USB)."},
        {"browseHint", [](const S& s) { return s.browseHint({QStringLiteral(".docx"), QStringLiteral(".odt")}); },
         "Supported formats: .docx  .odt", "Formats acceptés : .docx  .odt"},
    });
}

TEST(Strings, KeyedTextsAndTheirFallbacks)
{
    // Stands for an id no table knows. The cases capture it by reference, so it must outlive the
    // checkBoth() call.
    const QString unknown = QStringLiteral("noSuchId");
    // An unknown id ends in one of two ways. Format, shape, art style and math section names give
    // the id back unchanged in both languages. Margin presets, wraps and shape categories fall
    // back to a default entry instead: "Normal", "In line with text" and "Basic shapes".
    // positionName() looks up its two words separately, and each has its own default, so two
    // unknown words give "Middle center". An install hint for a place without its own text says
    // that the folder was not found.
    checkBoth({
        {"formatName", [](const S& s) { return s.formatName(QStringLiteral("pdf")); }, "PDF (.pdf)", "PDF (.pdf)"},
        {"formatName unknown", [&](const S& s) { return s.formatName(unknown); }, unknown, unknown},
        {"formatDescription is the name", [](const S& s) { return s.formatDescription(QStringLiteral("rtf")); },
         "Rich text (.rtf)", "Texte enrichi (.rtf)"},
        {"locationInstallHint", [](const S& s) { return s.locationInstallHint(QStringLiteral("dropbox")); },
         "Install the Dropbox app to save directly to your online space.",
         "Installez l'application Dropbox pour enregistrer directement dans votre espace en ligne."},
        {"locationInstallHint other", [](const S& s) { return s.locationInstallHint(QStringLiteral("pc")); },
         "Folder not found.", "Dossier introuvable."},
        {"marginPresetName", [](const S& s) { return s.marginPresetName(QStringLiteral("moderate")); },
         "Moderate", "Modérées"},
        {"marginPresetName other", [&](const S& s) { return s.marginPresetName(unknown); }, "Normal",
         "Normales"},
        {"wrapName", [](const S& s) { return s.wrapName(QStringLiteral("squareRight")); }, "Square, right",
         "Carré à droite"},
        {"wrapName other", [&](const S& s) { return s.wrapName(unknown); }, "In line with text",
         "Aligné sur le texte"},
        {"shapeName", [](const S& s) { return s.shapeName(QStringLiteral("heart")); }, "Heart", "Cœur"},
        {"shapeName unknown", [&](const S& s) { return s.shapeName(unknown); }, unknown, unknown},
        {"shapeCategory", [](const S& s) { return s.shapeCategory(QStringLiteral("callouts")); },
         "Callouts and banners", "Bulles et bannières"},
        {"shapeCategory other", [&](const S& s) { return s.shapeCategory(unknown); }, "Basic shapes",
         "Formes de base"},
        {"artStyleName", [](const S& s) { return s.artStyleName(QStringLiteral("shadow")); }, "Drop shadow",
         "Ombre portée"},
        {"artStyleName unknown", [&](const S& s) { return s.artStyleName(unknown); }, unknown, unknown},
        {"mathFormulaName", [](const S& s) { return s.mathFormulaName(QStringLiteral("square2")); },
         "Square of a difference", "Identité remarquable (a − b)²"},
        {"mathFormulaSection", [](const S& s) { return s.mathFormulaSection(QStringLiteral("highSchool")); },
         "High school", "Lycée"},
        {"mathStructureName", [](const S& s) { return s.mathStructureName(QStringLiteral("frac")); },
         "Fraction", "Fraction"},
        {"mathSection", [](const S& s) { return s.mathSection(QStringLiteral("matrices")); }, "Matrices",
         "Matrices"},
        {"mathSection unknown", [&](const S& s) { return s.mathSection(unknown); }, unknown, unknown},
        {"positionName", [](const S& s) { return s.positionName(QStringLiteral("top"), QStringLiteral("left")); },
         "Top left", "En haut à gauche"},
        {"positionName middle right",
         [](const S& s) { return s.positionName(QStringLiteral("middle"), QStringLiteral("right")); },
         "Middle right", "Au milieu à droite"},
        {"positionName unknown words",
         [&](const S& s) { return s.positionName(unknown, unknown); }, "Middle center", "Au milieu au centre"},
    });
}

TEST(Strings, LanguageFollowsTheSettings)
{
    // The service is shared by the whole process, so whatever an earlier test loaded is cleared
    // first. With no settings loaded the language is French.
    SettingsService::reset();
    EXPECT_EQ(u8(currentLanguage()), "fr");
    // tr() takes the French text first and the English one second.
    EXPECT_EQ(u8(tr(QStringLiteral("Bonjour"), QStringLiteral("Hello"))), "Bonjour");
    EXPECT_EQ(u8(S::current().code()), "fr");
    EXPECT_EQ(u8(S::current().quit()), "Quitter");

    const test::TempDir dir;
    dir.write(QStringLiteral("settings.json"), R"({"language": "en"})");
    SettingsService::init(dir.file(QStringLiteral("settings.json")));
    EXPECT_EQ(u8(currentLanguage()), "en");
    EXPECT_EQ(u8(tr(QStringLiteral("Bonjour"), QStringLiteral("Hello"))), "Hello");
    // S::current() is called again after init(), so that the object is made for the new language.
    EXPECT_TRUE(S::current().isEnglish());
    EXPECT_EQ(u8(S::current().quit()), "Quit");
    // Without this, later tests in the same process would start out in English.
    SettingsService::reset();
}

// The order is part of the check, French before English, and each language is named in its own
// words rather than in the current one.
TEST(Strings, SupportedLanguagesInPickerOrder)
{
    const QList<QPair<QString, QString>> languages = supportedLanguages();
    ASSERT_EQ(languages.size(), 2);
    EXPECT_EQ(u8(languages[0].first), "fr");
    EXPECT_EQ(u8(languages[0].second), "Français");
    EXPECT_EQ(u8(languages[1].first), "en");
    EXPECT_EQ(u8(languages[1].second), "English");
}
