#pragma once

// Counts of what a Word document looks like, read from its package: direct run formatting,
// links, shaded paragraphs and cells, notes, page fields and numbered lines. Shared by the
// round-trip tests and the corpus benchmark, which compare a document before and after a save.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace orvel::docxlook {

using Tally = std::map<QString, int>;

// Visible characters (white space left out: HTML folds runs of spaces, whatever their look)
// under each kind of direct run formatting, by value; paragraphs and cells with a fill;
// hyperlinks.
struct Look
{
    Tally fonts;      // w:rFonts ascii/hAnsi
    Tally colours;    // w:color
    Tally sizes;      // w:sz, half points
    Tally shading;    // w:shd fill or w:highlight, as RRGGBB
    int underlined = 0;
    int linkedChars = 0;
    int links = 0;
    Tally shadedParagraphs;
    Tally shadedCells;
};

Look lookOf(const QByteArray& docx);

int total(const Tally& t);
// How much of before is still there after, value by value (more after is not a gain).
int keptOf(const Tally& before, const Tally& after);

struct Measure
{
    const char* name;
    int before;
    int kept;
    int after;
};

std::vector<Measure> compare(const Look& before, const Look& after);

// The text of each real note of a DOCX ("footnote" or "endnote"), white space folded; the
// separators kept in the same part are not notes.
QStringList docxNotes(const QByteArray& docx, const char* kind);
// The text of each note of an ODT of a class ("footnote" or "endnote"), white space folded.
QStringList odtNotes(const QByteArray& odt, const char* noteClass);
int nonEmpty(const QStringList& texts);

// Page-number and page-count fields (PAGE, NUMPAGES, SECTIONPAGES) in the body, headers and
// footers, simple or complex.
int pageFields(const QByteArray& docx);

// The lines of a plain-text export that begin with a number or a bullet, as a reader sees them
// ("12. Twelve", "B. Bee", "2.1 Aim", "• Dot"), white space folded and without the letters in
// ignored (the key a test typed before saving).
QStringList numberedLines(const QString& plainText, const QString& ignored = {});
// How many of before's lines are among after's, each counted once.
int keptLines(const QStringList& before, QStringList after);

} // namespace orvel::docxlook
