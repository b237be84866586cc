#pragma once

#include "freetypepainter.h"
#include "testsupport.h"

#include <QImage>
#include <QString>

#include <vector>

namespace orvel::thumb::test {

struct SampleDocument
{
    QString name;
    QString path;
};

// A letter and a report (headings and a table) saved as native packages by the real
// orvel-doc into dir.
std::vector<SampleDocument> writeSampleDocuments(const orvel::test::TempDir& dir);

QImage imageOf(const Raster& raster);

// Top rows of each band of consecutive rows holding text ink inside the page frame.
std::vector<int> textRows(const QImage& image);

// For each row, whether it holds text ink inside the page frame.
std::vector<bool> inkRows(const QImage& image);

// Saves to $ORVEL_SCREENSHOTS/<name>.png when that variable is set.
void saveShot(const QImage& image, const QString& name);

} // namespace orvel::thumb::test
