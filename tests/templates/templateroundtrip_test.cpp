// Every template, in both languages, loaded into the real editor page and saved and reopened
// through the real LibreOffice as DOCX and ODT: its headings, tables, boxes and writing lines
// must all come back. Compared by structure, read by the page's own HTML parser.
#include "bridgetestsupport.h"
#include "pageandoffice.h"
#include "documentservice.h"
#include "editorpage.h"
#include "libreofficeservice.h"
#include "portablepaths.h"
#include "templatesservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace orvel;
using namespace std::chrono_literals;
using test::finish;

namespace {


// One line per structural element, in document order: "h2 Exercice 1", "table 7x4",
// "box rgb(236, 253, 245) Propriété" (a one-cell table: its fill and first line), "line" (a
// horizontal rule). Texts with their white space collapsed; colours as the page's CSS writes
// them, whichever notation the HTML used.
const char* kStructureScript = R"JS(
(html) => {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  const text = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : '');
  const probe = document.createElement('span');
  const colour = (cell) => {
    probe.style.backgroundColor = '';
    probe.style.backgroundColor = cell.getAttribute('data-ov-bg') || cell.style.backgroundColor
      || cell.getAttribute('bgcolor') || '';
    return probe.style.backgroundColor || 'none';
  };
  const out = [];
  for (const el of doc.body.querySelectorAll('h1, h2, h3, table, hr')) {
    if (el.localName === 'hr') {
      out.push('line');
    } else if (el.localName !== 'table') {
      out.push(`${el.localName} ${text(el)}`);
    } else {
      const rows = Array.from(el.rows);
      const width = (row) => Array.from(row.cells).reduce((n, c) => n + c.colSpan, 0);
      const cols = Math.max(0, ...rows.map(width));
      if (rows.length === 1 && cols === 1) {
        const cell = rows[0].cells[0];
        out.push(`box ${colour(cell)} ${text(cell.querySelector('p, li, h1, h2, h3'))}`);
      } else {
        out.push(`table ${rows.length}x${cols}`);
      }
    }
  }
  return out;
}
)JS";

struct Case
{
    QString id;
    QString language;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.id.toStdString() << ' ' << c.language.toStdString();
}

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const DocTemplate& t : TemplatesService::templates()) {
        out.push_back({t.id, QStringLiteral("fr")});
        out.push_back({t.id, QStringLiteral("en")});
    }
    return out;
}

// Texts each template promises in its description, by language.
QStringList promisedTexts(const QString& id, bool english)
{
    struct Row
    {
        const char* id;
        QStringList fr;
        QStringList en;
    };
    static const Row rows[] = {
        {"lettre", {"Objet", "Madame, Monsieur,", "salutations distinguées"},
         {"Subject", "Dear Sir or Madam,", "Yours faithfully,"}},
        {"cv", {"Expérience professionnelle", "Formation", "Compétences"},
         {"Work experience", "Education", "Skills"}},
        {"rapport", {"Sommaire"}, {"Contents"}},
        {"facture", {"Total HT", "TVA (20", "Total TTC"}, {"Subtotal", "VAT (20%)", "Total due"}},
        {"fiche-exercices", {"Nom", "Classe", "Date", "Exercice 1"},
         {"Name", "Class", "Date", "Exercise 1"}},
        {"evaluation", {"/ 20", "Barème", "Compétences évaluées"},
         {"/ 20", "Marking scheme", "Skills assessed"}},
        {"cours", {"Objectifs", "Définition", "Propriété"},
         {"Learning objectives", "Definition", "Property"}},
    };
    for (const Row& row : rows) {
        if (id == QLatin1String(row.id))
            return english ? row.en : row.fr;
    }
    return {};
}

// The real page and the real converter, started once per suite.
class PageAndOffice : public test::PageAndOfficeTest
{
protected:
    static void setHtml(const QString& html)
    {
        const auto out = finish(bridge().setHtml(html));
        ASSERT_TRUE(out.done);
        ASSERT_FALSE(out.error) << out.error->toStdString();
    }

    // The structure of an HTML text, as the page's parser reads it.
    static QStringList structure(const QString& html)
    {
        const QString argument = QString::fromUtf8(
            QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact));
        QStringList out;
        bool answered = false;
        bridge().page()->runJavaScript(
            QStringLiteral("(%1)(%2[0])").arg(QLatin1String(kStructureScript), argument),
            [&](const QVariant& value) {
                out = value.toStringList();
                answered = true;
            });
        EXPECT_TRUE(test::waitUntil([&] { return answered; }, 10000)) << "no structure";
        return out;
    }

    // Saves what the page holds as format and opens the file again, as the document controller
    // does: the page's HTML for native files, its export HTML for the converter.
    static LoadedDocument saveAndOpen(DocFormat format, const QString& name)
    {
        const QString editorHtml = request(bridge().getHtml(), "getHtml");
        const QString exportHtml = request(bridge().getExportHtml(), "getExportHtml");
        const QString text = request(bridge().getText(), "getText");
        const QString path = s_base->file(name);
        s_documents->save(editorHtml, exportHtml, format, {}, PageSetup(), path, text);
        return s_documents->open(path, {});
    }

    // Saves a picture of the view (the first sheet) once it has stopped changing, when
    // $ORVEL_SCREENSHOTS asks for pictures.
    static void screenshot(const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("ORVEL_SCREENSHOTS"))
            return;
        QImage previous;
        test::waitUntil([&] {
            QImage now = bridge().view()->grab().toImage();
            const bool settled = !previous.isNull() && now == previous;
            previous = std::move(now);
            return settled;
        }, 10000);
        test::shot(bridge().view(), name);
    }

};

class TemplateRoundTrip : public PageAndOffice, public ::testing::WithParamInterface<Case>
{
};

} // namespace

// The comparison below is only as good as this reading of the HTML.
TEST_F(PageAndOffice, StructureListsHeadingsTablesBoxesAndLines)
{
    const QString html = QStringLiteral(
        "<h1>Titre\n  un</h1><p>texte</p>"
        "<table><tr><th>A</th><th colspan=\"2\">B</th></tr>"
        "<tr><td>1</td><td>2</td><td><h2>Dans un tableau</h2></td></tr></table>"
        "<table><tr><td style=\"background: #e0f2fe\"><p>Définition</p><p>x</p></td></tr></table>"
        "<table><tr><td data-ov-bg=\"#E0F2FE\"><p><strong>Définition</strong></p></td></tr>"
        "</table><table><tr><td><ul><li><p>Point</p></li></ul></td></tr></table><hr><h3>Fin</h3>");
    EXPECT_EQ(structure(html),
              (QStringList{"h1 Titre un", "table 2x3", "h2 Dans un tableau",
                           "box rgb(224, 242, 254) Définition", "box rgb(224, 242, 254) Définition",
                           "box none Point", "line", "h3 Fin"}));
}

TEST_P(TemplateRoundTrip, KeepsItsStructureInThePageAndThroughDocxAndOdt)
{
    const Case& c = GetParam();
    const DocTemplate& t = *TemplatesService::find(c.id);
    const LoadedDocument loaded =
        TemplatesService(test::binDir() + QStringLiteral("/data/app")).load(t, c.language);
    const QStringList expected = structure(loaded.html);

    setHtml(loaded.html);
    const QString pageHtml = request(bridge().getHtml(), "getHtml");
    EXPECT_EQ(structure(pageHtml), expected) << "the page dropped part of the template";
    const QString text = request(bridge().getText(), "getText");
    for (const QString& promised : promisedTexts(c.id, c.language == QLatin1String("en")))
        EXPECT_TRUE(text.contains(promised)) << promised.toStdString();
    screenshot(QStringLiteral("template-%1-%2").arg(c.id, c.language));

    for (const DocFormat format : {DocFormat::docx, DocFormat::odt}) {
        const QString extension = format == DocFormat::docx ? QStringLiteral("docx")
                                                            : QStringLiteral("odt");
        SCOPED_TRACE(extension.toStdString());
        setHtml(pageHtml);
        const LoadedDocument reopened =
            saveAndOpen(format, QStringLiteral("%1-%2.%3").arg(c.id, c.language, extension));
        EXPECT_EQ(reopened.pageSetup, PageSetup()) << reopened.pageSetup.toJson().dump();
        setHtml(reopened.html);
        EXPECT_EQ(structure(request(bridge().getHtml(), "getHtml")), expected)
            << "converter HTML:\n" << reopened.html.left(4000).toStdString();
    }
}

namespace {

// "fiche_exercices_fr": test names take letters, digits and underscores only.
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    QString name = info.param.id + QLatin1Char('_') + info.param.language;
    return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Templates, TemplateRoundTrip, ::testing::ValuesIn(allCases()), caseName);
