/*
 * Turns keys into French or English texts and fills in their placeholders, plural forms and local
 * dates. The texts come from a tab-separated resource that is parsed on the first lookup and then
 * shared by every S object for the life of the process. An S carries only a language code; each
 * lookup goes through find, which picks the platform wording and then the language column. The
 * callers differ in what they do on a miss: text gives back the key, while keyed tries a fallback
 * key and then gives back the bare id.
 */
#include "localization.h"

#include "diagnostics.h"
#include "settingsservice.h"

#include <QFile>
#include <QHash>
#include <QLocale>

#include <initializer_list>
#include <utility>

namespace orvel {

namespace {

struct Texts
{
    QString en;
    QString fr;
};

using StringTable = QHash<QString, Texts>;

// Decodes one field from left to right. A backslash that ends the field has nothing to escape and
// is copied as it is.
QString unescapeField(QStringView field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != u'\\' || i + 1 == field.size()) {
            out.append(c);
            continue;
        }
        const QChar next = field[i + 1];
        if (next == u'n')
            out.append(u'\n');
        else if (next == u't')
            out.append(u'\t');
        else if (next == u'\\')
            out.append(u'\\');
        else {
            // Unknown escapes stay as written.
            out.append(c);
            out.append(next);
        }
        // Skips the escaped character as well. Without this, two backslashes followed by n would
        // yield a backslash and a line break instead of a backslash and the letter n.
        ++i;
    }
    return out;
}

// The function-local static is built once, on the first call, and C++ makes other threads wait for
// it. If the resource cannot be opened, the empty table stays for the rest of the process and
// lookups show their keys.
const StringTable& stringTable()
{
    static const StringTable table = [] {
        StringTable loaded;
        const QString path = QStringLiteral(":/orvel/strings.tsv");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            diag(QStringLiteral("Table des textes illisible : ") + path);
            return loaded;
        }
        for (const StringTableRow& row : parseStringTable(file.readAll())) {
            // The first row of a duplicated key wins; later ones are ignored.
            if (!loaded.contains(row.key))
                loaded.insert(row.key, Texts{row.en, row.fr});
        }
        return loaded;
    }();
    return table;
}

// Replaces {name} placeholders in one pass, so values that contain braces stay untouched.
QString fill(const QString& pattern, std::initializer_list<std::pair<QLatin1StringView, QString>> args)
{
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const qsizetype open = pattern.indexOf(u'{', i);
        if (open < 0) {
            out.append(QStringView(pattern).mid(i));
            break;
        }
        out.append(QStringView(pattern).mid(i, open - i));
        const qsizetype close = pattern.indexOf(u'}', open + 1);
        // A brace that is never closed cannot start a placeholder, so the rest of the pattern is
        // copied literally.
        if (close < 0) {
            out.append(QStringView(pattern).mid(open));
            break;
        }
        const QStringView name = QStringView(pattern).mid(open + 1, close - open - 1);
        bool replaced = false;
        for (const auto& [key, value] : args) {
            if (name == key) {
                out.append(value);
                replaced = true;
                break;
            }
        }
        if (replaced) {
            i = close + 1;
        } else {
            // For an unknown name only the brace is emitted and the scan resumes right after it,
            // so a real placeholder further on is still found: "{a{n}" with n = 5 gives "{a5".
            out.append(u'{');
            i = open + 1;
        }
    }
    return out;
}

} // namespace

// Nothing is cached here, so a language change in the settings shows at the next call.
QString currentLanguage()
{
    if (SettingsService::isInitialized())
        return SettingsService::instance().settings().language;
    return QStringLiteral("fr");
}

QString tr(const QString& fr, const QString& en)
{
    return currentLanguage() == QLatin1StringView("en") ? en : fr;
}

QList<QPair<QString, QString>> supportedLanguages()
{
    return {
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("en"), QStringLiteral("English")},
    };
}

QList<StringTableRow> parseStringTable(const QByteArray& utf8)
{
    QList<StringTableRow> rows;
    // This string owns the characters that the views below point into, so it must outlive the
    // loop; unescapeField copies them into the rows.
    const QString text = QString::fromUtf8(utf8);
    bool first = true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The flag drops on the first physical line, even a blank one. A row whose key is "key" is
        // therefore taken for the header on line one only, and is ordinary data further down.
        const bool isFirst = std::exchange(first, false);
        if (line.trimmed().isEmpty())
            continue;
        // Splitting comes before unescaping, so a \t written inside a field becomes a tab in the
        // text and is not counted as a separator.
        const QList<QStringView> fields = line.split(u'\t');
        if (fields.size() != 3)
            continue;
        if (isFirst && fields[0] == QLatin1StringView("key"))
            continue;
        rows.append(StringTableRow{unescapeField(fields[0]), unescapeField(fields[1]),
                                   unescapeField(fields[2])});
    }
    return rows;
}

S::S(QString languageCode)
    : m_code(std::move(languageCode))
{
}

// The language code is copied at this moment: an S that is kept does not follow a later change of
// the settings, so ask for a new one after a switch.
S S::current()
{
    return S(currentLanguage());
}

bool S::isEnglish() const
{
    return m_code == QLatin1StringView("en");
}

// Removes a single trailing underscore, so delete_ looks up "delete" while names without one pass
// unchanged.
QString S::propertyKey(QLatin1StringView member)
{
    if (member.endsWith(u'_'))
        member.chop(1);
    return QString(member);
}

QStringList S::propertyKeys()
{
    // Expands the same macro list that declares the accessors in the header, so a property added
    // there appears in both places. The list is built once and copied out.
    static const QStringList keys = [] {
        QStringList list;
#define ORVEL_S_LIST_KEY(name) list.append(propertyKey(QLatin1StringView(#name)));
        ORVEL_S_PROPERTIES(ORVEL_S_LIST_KEY)
#undef ORVEL_S_LIST_KEY
        return list;
    }();
    return keys;
}

// An entry whose text is empty still counts as found and gives an empty string; only an absent key
// gives nothing, which is what lets keyed go on to its fallback.
std::optional<QString> S::find(const QString& key) const
{
    const StringTable& table = stringTable();
    // Starting at the end iterator makes the plain key the first lookup on Windows, and the second
    // one elsewhere when there is no @linux row.
    auto it = table.constEnd();
#ifndef Q_OS_WIN
    // Texts that name Windows facilities have a Linux wording under key@linux.
    it = table.constFind(key + QLatin1StringView("@linux"));
#endif
    if (it == table.constEnd())
        it = table.constFind(key);
    if (it == table.constEnd())
        return std::nullopt;
    return isEnglish() ? it->en : it->fr;
}

QString S::text(const QString& key) const
{
    return find(key).value_or(key);
}

// For example, preset "x" with fallback "normal" tries marginPresetName.x, then
// marginPresetName.normal, and finally returns "x" without the prefix.
QString S::keyed(QLatin1StringView op, const QString& id, QLatin1StringView fallback) const
{
    const QString prefix = QString(op) + u'.';
    if (std::optional<QString> found = find(prefix + id))
        return *found;
    if (!fallback.isEmpty()) {
        if (std::optional<QString> found = find(prefix + fallback))
            return *found;
    }
    return id;
}

// Both languages share the two keys and differ only in the rule that chooses one: a count of 0
// takes the .one text in French and the .other text in English.
QString S::plural(QLatin1StringView op, qint64 count) const
{
    // French reads 0 and 1 as singular, English only 1.
    const bool singular = isEnglish() ? count == 1 : count < 2;
    const QString key = QString(op) + (singular ? QLatin1StringView(".one") : QLatin1StringView(".other"));
    return fill(text(key), {{QLatin1StringView("n"), number(count)}});
}

// Compares calendar days rather than elapsed time: 23:50 seen at 00:10 the next day is 20 minutes
// old, yet the midnights are 24 hours apart, so it reads as yesterday. From seven days on, the
// date is written out.
QString S::relativeDate(const QDateTime& at, const QDateTime& now) const
{
    // The locale name is itself a text of the table, so dates and numbers follow the chosen
    // language and not the system's. QLocale falls back to the C locale for a name it does not
    // recognise.
    const QLocale locale(intlLocale());
    const QDateTime localAt = at.toLocalTime();
    const QDateTime localNow = now.toLocalTime();
    // Whole 24-hour periods between the two local midnights, truncated.
    const QDateTime midnightAt(localAt.date(), QTime(0, 0));
    const QDateTime midnightNow(localNow.date(), QTime(0, 0));
    const qint64 days = midnightAt.msecsTo(midnightNow) / (24LL * 60 * 60 * 1000);
    const QString clock = locale.toString(localAt.time(), QStringLiteral("HH:mm"));
    if (days < 1)
        return fill(text(QStringLiteral("relativeDate.today")), {{QLatin1StringView("time"), clock}});
    if (days == 1)
        return fill(text(QStringLiteral("relativeDate.yesterday")),
                    {{QLatin1StringView("time"), clock}});
    if (days < 7)
        return fill(text(QStringLiteral("relativeDate.daysAgo")),
                    {{QLatin1StringView("days"), QString::number(days)}});
    // Qt spells the full year "yyyy" (a lone "y" is printed literally).
    return locale.toString(localAt.date(), QStringLiteral("d MMM yyyy"));
}

QString S::fileError(const QString& path, const QString& reason) const
{
    return fill(text(QStringLiteral("fileError")),
                {{QLatin1StringView("path"), path}, {QLatin1StringView("reason"), reason}});
}

QString S::formatNotSavable(const QString& extension) const
{
    return fill(text(QStringLiteral("formatNotSavable")), {{QLatin1StringView("extension"), extension}});
}

QString S::exportDone(const QString& path) const
{
    return fill(text(QStringLiteral("exportDone")), {{QLatin1StringView("path"), path}});
}

QString S::recoveryDamaged(const QString& files) const
{
    return fill(text(QStringLiteral("recoveryDamaged")), {{QLatin1StringView("files"), files}});
}

QString S::recoveryCorrupt(const QString& title) const
{
    return fill(text(QStringLiteral("recoveryCorrupt")), {{QLatin1StringView("title"), title}});
}

QString S::pdfModeIntro(const QString& fileName) const
{
    return fill(text(QStringLiteral("pdfModeIntro")), {{QLatin1StringView("name"), fileName}});
}

QString S::saveChangesQuestion(const QString& title) const
{
    return fill(text(QStringLiteral("saveChangesQuestion")), {{QLatin1StringView("title"), title}});
}

QString S::dataErrorMessage(const QString& path, const QString& reason) const
{
    return fill(text(QStringLiteral("dataErrorMessage")),
                {{QLatin1StringView("path"), path}, {QLatin1StringView("reason"), reason}});
}

// No fallback is given to keyed, so a format without a row is shown by its own name.
QString S::formatDescription(const QString& format) const
{
    return keyed(QLatin1StringView("formatDescription"), format);
}

QString S::formatName(const QString& format) const
{
    return keyed(QLatin1StringView("formatName"), format);
}

// A location without a hint of its own gets the table's default hint.
QString S::locationInstallHint(const QString& locationId) const
{
    return keyed(QLatin1StringView("locationInstallHint"), locationId, QLatin1StringView("default"));
}

QString S::tableSize(int columns, int rows) const
{
    return fill(text(QStringLiteral("tableSize")),
                {{QLatin1StringView("cols"), QString::number(columns)},
                 {QLatin1StringView("rows"), QString::number(rows)}});
}

// Zero has a wording of its own in both languages, so plural, which knows only two forms, is not
// used here.
QString S::replacedCount(int count) const
{
    const char* form = count == 0 ? "replacedCount.zero" : count == 1 ? "replacedCount.one"
                                                                       : "replacedCount.other";
    return fill(text(QString::fromLatin1(form)), {{QLatin1StringView("n"), QString::number(count)}});
}

// The index is shown as given, so a caller that counts from 0 must add 1 first. With no matches it
// is ignored.
QString S::matchCount(int index, int total) const
{
    if (total == 0)
        return text(QStringLiteral("matchCount.zero"));
    return fill(text(QStringLiteral("matchCount.other")),
                {{QLatin1StringView("index"), QString::number(index)},
                 {QLatin1StringView("total"), QString::number(total)}});
}

// Uses the local hour: 17:59 still gets the day text, 18:00 the evening one, and midnight returns
// to the day text.
QString S::greeting(const QDateTime& at) const
{
    return text(at.toLocalTime().time().hour() < 18 ? QStringLiteral("greeting.day")
                                                    : QStringLiteral("greeting.evening"));
}

QString S::browseHint(const QStringList& formats) const
{
    return fill(text(QStringLiteral("browseHint")),
                {{QLatin1StringView("formats"), formats.join(QStringLiteral("  "))}});
}

QString S::mathFormulaName(const QString& id) const
{
    return keyed(QLatin1StringView("mathFormulaName"), id);
}

QString S::mathFormulaSection(const QString& id) const
{
    return keyed(QLatin1StringView("mathFormulaSection"), id);
}

QString S::mathStructureName(const QString& id) const
{
    return keyed(QLatin1StringView("mathStructureName"), id);
}

QString S::mathSection(const QString& id) const
{
    return keyed(QLatin1StringView("mathSection"), id);
}

QString S::shapeName(const QString& name) const
{
    return keyed(QLatin1StringView("shapeName"), name);
}

QString S::shapeCategory(const QString& id) const
{
    return keyed(QLatin1StringView("shapeCategory"), id, QLatin1StringView("default"));
}

QString S::artStyleName(const QString& style) const
{
    return keyed(QLatin1StringView("artStyleName"), style);
}

QString S::styleHeading(int level) const
{
    return fill(text(QStringLiteral("styleHeading")), {{QLatin1StringView("level"), QString::number(level)}});
}

QString S::marginSummary(const QString& top, const QString& bottom, const QString& left,
                         const QString& right) const
{
    return fill(text(QStringLiteral("marginSummary")),
                {{QLatin1StringView("top"), top},
                 {QLatin1StringView("bottom"), bottom},
                 {QLatin1StringView("left"), left},
                 {QLatin1StringView("right"), right}});
}

QString S::marginPresetName(const QString& preset) const
{
    return keyed(QLatin1StringView("marginPresetName"), preset, QLatin1StringView("normal"));
}

// Values outside the known words become middle and center before the keys are built, so ("top",
// "x") reads positionName.top and positionName.center.
QString S::positionName(const QString& vertical, const QString& horizontal) const
{
    const QString v = (vertical == QLatin1StringView("top") || vertical == QLatin1StringView("bottom"))
        ? vertical
        : QStringLiteral("middle");
    const QString h = (horizontal == QLatin1StringView("left") || horizontal == QLatin1StringView("right"))
        ? horizontal
        : QStringLiteral("center");
    QString vWord = text(QStringLiteral("positionName.") + v);
    // An empty table text passes through find as a hit, and indexing its first character would be
    // out of bounds.
    if (!vWord.isEmpty())
        vWord[0] = vWord[0].toUpper();
    return vWord + u' ' + text(QStringLiteral("positionName.") + h);
}

QString S::wrapName(const QString& mode) const
{
    return keyed(QLatin1StringView("wrapName"), mode, QLatin1StringView("inline"));
}

// The zero and one texts are used without filling, so they must spell out their number themselves;
// only the plural form receives {n}.
QString S::readingTime(int minutes) const
{
    if (minutes == 0)
        return text(QStringLiteral("readingTime.zero"));
    if (minutes > 1)
        return fill(text(QStringLiteral("readingTime.other")),
                    {{QLatin1StringView("n"), QString::number(minutes)}});
    return text(QStringLiteral("readingTime.one"));
}

// Adds the locale's digit grouping, for example 12,345 in US English. Character and word counts
// get it through plural, while page numbers and table sizes are printed as plain digits.
QString S::number(qint64 value) const
{
    return QLocale(intlLocale()).toString(qlonglong(value));
}

QString S::charCount(qint64 count) const
{
    return plural(QLatin1StringView("charCount"), count);
}

QString S::wordCount(qint64 count) const
{
    return plural(QLatin1StringView("wordCount"), count);
}

QString S::pageOf(int page, int count) const
{
    return fill(text(QStringLiteral("pageOf")),
                {{QLatin1StringView("page"), QString::number(page)},
                 {QLatin1StringView("count"), QString::number(count)}});
}

} // namespace orvel
