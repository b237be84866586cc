/*
 * Prepares the sample documents and the image measurements that the thumbnail tests share. Fixed
 * HTML goes to disk, through orvel-doc and comes back as package paths. On the image side, a
 * raster becomes a QImage, inkRows marks the rows holding dark pixels, and textRows reduces those
 * marks to the first row of each band.
 */
#include "thumbdocs.h"

#include "toolrun.h"

#include <gtest/gtest.h>

#include <QDir>

namespace orvel::thumb::test {

namespace {

const char* kLetter =
    "<p>Claire Martin<br>12 rue des Lilas<br>69003 Lyon</p>"
    "<p>Lyon, le 3 mars 2025</p>"
    "<p>Objet : candidature au poste de bibliothécaire</p>"
    "<p>Madame, Monsieur,</p>"
    "<p>Je vous adresse ma candidature au poste de bibliothécaire publié le mois dernier. "
    "Diplômée en sciences de l'information, j'ai travaillé six ans dans le réseau des "
    "médiathèques de la ville &amp; de la métropole.</p>"
    "<p>Je me tiens à votre disposition pour un entretien.</p>"
    "<p>Veuillez agréer, Madame, Monsieur, l'expression de mes salutations distinguées.</p>"
    "<p>Claire Martin</p>";

// Uses all three heading levels and a table, which the letter lacks, so the two samples lay out
// differently.
const char* kReport =
    "<h1>Rapport annuel 2024</h1>"
    "<p>Ce rapport présente l'activité de l'association au cours de l'année écoulée.</p>"
    "<h2>Chiffres clés</h2>"
    "<table><tbody><tr><td><p>Adhérents</p></td><td><p>412</p></td></tr>"
    "<tr><td><p>Ateliers</p></td><td><p>57</p></td></tr></tbody></table>"
    "<h3>Finances</h3>"
    "<p>Les comptes sont à l'équilibre ; les subventions couvrent 38 % du budget.</p>"
    "<h2>Perspectives</h2>"
    "<p>Trois projets sont prévus pour l'année prochaine : un atelier de lecture, une "
    "bibliothèque de rue et un festival d'été. Chacun fera l'objet d'un budget propre.</p>"
    "<p>Le bureau remercie les bénévoles pour leur engagement constant.</p>";

} // namespace

// The letter comes first in the result, and the Wine fixture relies on that order when it reuses
// the front entry. A failed save is reported but its path is still returned, so the caller fails
// later on that document too.
std::vector<SampleDocument> writeSampleDocuments(const orvel::test::TempDir& dir)
{
    std::vector<SampleDocument> out;
    for (const auto& [name, html] : {std::pair{"letter", kLetter}, std::pair{"report", kReport}}) {
        const QString in = dir.file(QStringLiteral("%1.html").arg(QLatin1String(name)));
        const QString path = dir.file(QStringLiteral("%1.orvel").arg(QLatin1String(name)));
        dir.write(QStringLiteral("%1.html").arg(QLatin1String(name)), QByteArray(html));
        const auto run = orvel::test::orvelDoc(
            dir, {QStringLiteral("save"), QStringLiteral("--html"), in, path});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        out.push_back({QLatin1String(name), path});
    }
    return out;
}

QImage imageOf(const Raster& raster)
{
    QImage image(raster.width, raster.height, QImage::Format_ARGB32);
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            image.setPixel(x, y, raster.at(x, y));
    return image;
}

// The outermost pixel on each side is skipped so the frame cannot count as ink, and rows 0 and
// height - 1 stay false. A row is settled by its first pixel with a grey below 200; the frame
// colour 0xCDD0D6 has grey 207. A null image gives an empty vector.
std::vector<bool> inkRows(const QImage& image)
{
    std::vector<bool> rows(std::size_t(std::max(image.height(), 0)), false);
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1 && !rows[std::size_t(y)]; ++x)
            rows[std::size_t(y)] = qGray(image.pixel(x, y)) < 200;
    }
    return rows;
}

// A band starts where a row has ink and the one above has none: ink in rows 2, 3 and 5 gives 2 and
// 5. Lines whose ink touches merge into one band, so the count can be lower than the number of
// text lines.
std::vector<int> textRows(const QImage& image)
{
    std::vector<int> tops;
    bool previous = false;
    const std::vector<bool> rows = inkRows(image);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (rows[y] && !previous)
            tops.push_back(int(y));
        previous = rows[y];
    }
    return tops;
}

void saveShot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace orvel::thumb::test
