// Spell checking as the user sees it: the real page in the web engine, with the dictionaries built
// beside the program. Chromium tells the page nothing about the words it marks, so the tests read
// the red wavy underlines from a picture of the view, under each word's box in the page's layout.
#include "bridgetestsupport.h"
#include "editorpage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvel;
using test::finish;

namespace {

// A school letter and a few lines of a novel: accents, elisions with both apostrophes, hyphens,
// plurals, several tenses.
const char* const kFrenchText =
    "<p>Chère Madame,</p>"
    "<p>Je vous écris aujourd'hui au sujet de la sortie scolaire de jeudi prochain. Les élèves "
    "partiront de l'école à huit heures et demie ; ils reviendront vers dix-sept heures. Voici ce "
    "qu'il faut prévoir : un pique-nique, une bouteille d'eau, des vêtements chauds et de bonnes "
    "chaussures. L'an dernier, nous avions visité le château et les enfants s'étaient beaucoup "
    "amusés dans les jardins. Cette année, nous irons au musée de la ville, où une guide nous "
    "présentera les peintures qu'elle préfère. Si votre fille ne peut pas venir, merci de me "
    "prévenir avant mercredi. Je sais qu’il fera peut-être froid, mais nous resterons à "
    "l’intérieur presque toute la journée. Les parents qui le souhaitent pourront nous "
    "accompagner ; il suffirait de répondre à ce message.</p>"
    "<p>Je vous prie d'agréer, Madame, l'expression de mes sentiments les meilleurs.</p>"
    "<p>Elle s’était assise près de la fenêtre et regardait tomber la neige. Où étaient passés "
    "les oiseaux ? Hier encore, ils chantaient sous les toits ; demain, peut-être, ils "
    "reviendraient. Quelqu'un frappa à la porte : elle se leva, hésita, puis ouvrit.</p>";

const char* const kEnglishText =
    "<p>Dear Mr Thompson,</p>"
    "<p>Thank you for your letter of the fourteenth. I have spoken to the neighbours about the "
    "colour of the fence, and they would rather we organised the work ourselves next summer. "
    "Meanwhile, the children's favourite tree has been cut back, which I'm sure you'll "
    "appreciate. We travelled to the seaside last weekend and didn't want to come home.</p>"
    "<p>Yours sincerely, Margaret</p>";

struct Word
{
    QString text;
    std::vector<QRect> boxes;  // one per line the word sits on
};

int redPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.red() - std::max(c.green(), c.blue()) > 80)
                ++count;
        }
    }
    return count;
}

// Types as a keyboard would; QTest's own typing knows only ASCII.
void type(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

class SpellingTest : public test::RealPageTest
{
protected:
    SpellingTest()
        : RealPageTest({1000, 900})
    {
    }

    void exec(const QString& name, const Json& args)
    {
        EXPECT_TRUE(finish(m_bridge->exec(name, args)).done) << name.toStdString();
    }

    // A document in the given language, with spelling on.
    void open(const char* lang, const QString& html)
    {
        exec(QStringLiteral("setLanguage"), Json{{"lang", lang}});
        exec(QStringLiteral("setSpellcheck"), Json{{"on", true}});
        const auto set = finish(m_bridge->setHtml(html));
        ASSERT_TRUE(set.done);
        ASSERT_FALSE(set.error) << set.error->toStdString();
    }

    QWidget* keyTarget()
    {
        finish(m_bridge->focusEditor());
        QWidget* proxy = m_bridge->view()->focusProxy();
        return proxy ? proxy : m_bridge->view();
    }

    // Every word of the document with its boxes in the view, as the page lays them out.
    std::vector<Word> words()
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        m_bridge->page()->runJavaScript(QStringLiteral(R"((() => {
  const root = document.querySelector('.ProseMirror');
  const out = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    for (const m of n.data.matchAll(/[\p{L}\p{M}'’-]+/gu)) {
      const r = document.createRange();
      r.setStart(n, m.index);
      r.setEnd(n, m.index + m[0].length);
      const boxes = [...r.getClientRects()].map((b) => [b.left, b.top, b.right, b.bottom]);
      out.push({ text: m[0], boxes: boxes.map((c) => c.map(Math.round)) });
    }
  }
  return JSON.stringify(out);
})())"),
                                        [result](const QVariant& v) { *result = v; });
        test::waitUntil([&] { return result->has_value(); }, 10000);
        std::vector<Word> list;
        const QJsonArray array =
            QJsonDocument::fromJson(result->value_or(QVariant()).toString().toUtf8()).array();
        for (const auto& item : array) {
            Word w{item[QStringLiteral("text")].toString(), {}};
            for (const auto& b : item[QStringLiteral("boxes")].toArray()) {
                const QJsonArray c = b.toArray();
                w.boxes.push_back(QRect(QPoint(c[0].toInt(), c[1].toInt()),
                                        QPoint(c[2].toInt(), c[3].toInt())));
            }
            list.push_back(w);
        }
        return list;
    }

    // The words drawn with a spelling underline: red dots along the bottom of their box.
    QStringList underlined(const QImage& view)
    {
        QStringList marked;
        for (const Word& w : words()) {
            int red = 0;
            for (const QRect& box : w.boxes)
                red += redPixels(view, QRect(box.left(), box.bottom() - 3, box.width(), 9));
            if (red >= 4)
                marked << w.text;
        }
        return marked;
    }

    // The checker runs in the background: waits until every expected word is marked, then
    // gives all the marked words.
    QStringList underlinedWhenMarked(const QStringList& expected)
    {
        QStringList marked;
        test::waitUntil(
            [&] {
                marked = underlined(m_bridge->view()->grab().toImage());
                return std::all_of(expected.begin(), expected.end(),
                                   [&](const QString& w) { return marked.contains(w); });
            },
            20000);
        return marked;
    }

    // Waits until no red is left anywhere in the view.
    bool underlinesGone()
    {
        return test::waitUntil(
            [&] {
                const QImage image = m_bridge->view()->grab().toImage();
                return redPixels(image, image.rect()) == 0;
            },
            20000);
    }
};

} // namespace

// Common French words were marked as misspelt: Debian's French dictionary came out of the
// conversion without its words that have no affix flags ("qui", "voici").
TEST_F(SpellingTest, FrenchDocumentMarksOnlyTheMisspeltWords)
{
    // The checker goes through the text in order: once the last word is marked, all was read.
    open("fr", QString::fromUtf8(kFrenchText) + QStringLiteral("<p>fôte</p>"));
    QWidget* keys = keyTarget();
    const QStringList last = {QStringLiteral("fôte")};
    EXPECT_EQ(underlinedWhenMarked(last), last);

    // Without the last paragraph: nothing underlined at all.
    QTest::keyClick(keys, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(keys, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(keys, Qt::Key_Backspace);
    QTest::keyClick(keys, Qt::Key_Backspace);
    EXPECT_TRUE(underlinesGone());
    test::shot(m_bridge->view(), QStringLiteral("spelling-french-correct"));

    // Typed as a user would, at the end of the letter.
    type(keys, QStringLiteral(" Une fôte dans la maisson : helllo, recieve. "));
    const QStringList misspelt = {QStringLiteral("fôte"), QStringLiteral("maisson"),
                                  QStringLiteral("helllo"), QStringLiteral("recieve")};
    EXPECT_EQ(underlinedWhenMarked(misspelt), misspelt);
    test::shot(m_bridge->view(), QStringLiteral("spelling-french-misspelt"));

    // Spelling off takes every underline away; on again brings them back.
    exec(QStringLiteral("setSpellcheck"), Json{{"on", false}});
    EXPECT_TRUE(underlinesGone());
    exec(QStringLiteral("setSpellcheck"), Json{{"on", true}});
    EXPECT_EQ(underlinedWhenMarked(misspelt), misspelt);
}

// Suffixed English words were marked ("organised", "travelled", "fourteenth"): the conversion
// lost the English dictionary's suffix rules.
TEST_F(SpellingTest, EnglishDocumentMarksOnlyTheMisspeltWords)
{
    open("en", QString::fromUtf8(kEnglishText)
                   + QStringLiteral("<p>I did not recieve it, helllo.</p>"));
    keyTarget();
    const QStringList misspelt = {QStringLiteral("recieve"), QStringLiteral("helllo")};
    EXPECT_EQ(underlinedWhenMarked(misspelt), misspelt);
    test::shot(m_bridge->view(), QStringLiteral("spelling-english"));
}

// The web engine looks for qtwebengine_dictionaries beside the running program, as the install
// lays them out: a copy of this test program in a folder of its own checks spelling with the
// dictionaries copied beside it, and without them marks nothing.
TEST(SpellingDictionaries, AreFoundBesideTheProgram)
{
    const QString built = test::binDir() + QStringLiteral("/qtwebengine_dictionaries");
    for (const bool withDictionaries : {true, false}) {
        SCOPED_TRACE(withDictionaries ? "with dictionaries" : "without dictionaries");
        test::TempDir dir;
        const QString program = dir.file(QStringLiteral("bridge_tests"));
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        if (withDictionaries) {
            QDir().mkpath(dir.file(QStringLiteral("qtwebengine_dictionaries")));
            for (const QString& name : QDir(built).entryList({QStringLiteral("*.bdic")})) {
                ASSERT_TRUE(QFile::copy(built + QLatin1Char('/') + name,
                                        dir.file(QStringLiteral("qtwebengine_dictionaries/"))
                                            + name));
            }
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QTWEBENGINE_DICTIONARIES_PATH"));
        env.remove(QStringLiteral("ORVEL_SCREENSHOTS"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(program, {QStringLiteral("--gtest_filter=SpellingTest.English*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        // Ran to its end either way: passed, or failed for want of underlines.
        const QString outcome = withDictionaries
                                    ? QStringLiteral("[       OK ] SpellingTest.English")
                                    : QStringLiteral("[  FAILED  ] SpellingTest.English");
        EXPECT_TRUE(output.contains(outcome)) << output.toStdString();
        EXPECT_EQ(child.exitCode() == 0, withDictionaries);
    }
}

