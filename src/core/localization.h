#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLatin1StringView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

// The settings' language, or "fr" while the settings service does not exist yet.
QString currentLanguage();

// Picks the English text when the current language is "en", the French one otherwise.
// Inside QObject subclasses write orvel::tr, QObject::tr would hide it.
QString tr(const QString& fr, const QString& en);

// Language code and the language's own name, in picker order.
QList<QPair<QString, QString>> supportedLanguages();

struct StringTableRow
{
    QString key;
    QString en;
    QString fr;
};

// Reads the tab-separated string table: a header line, then key, English, French per line,
// with \n, \t and \\ escapes inside fields. Blank lines and lines without three fields are skipped.
QList<StringTableRow> parseStringTable(const QByteArray& utf8);

// Every text property of S, once. `delete` is a keyword, so its member is delete_().
#define ORVEL_S_PROPERTIES(X) \
    X(intlLocale) X(errorTitle) X(libreOfficeHelp) X(untitled) X(preparingPdf) X(opening) \
    X(cancel) X(saveAsDocx) X(saveFailedTitle) X(keepAsOrvelOffer) X(saveAsOrvel) X(formatNotSavableTitle) X(exportDoneTitle) X(saving) X(exportPdf) \
    X(saveAs) X(pdfFaithful) X(pdfNoTextOffer) X(pdfNoTextTitle) X(pdfFaithfulHint) \
    X(recommended) X(pdfEditableHint) X(pdfEditable) X(pdfModeTitle) X(save) X(dontSave) \
    X(saveChangesTitle) X(loading) X(close) X(maximize) X(restoreWindow) X(minimize) \
    X(webviewMissingMessage) X(webviewMissingTitle) X(dataErrorTitle) X(saveAsSubtitle) \
    X(locationMissing) X(locations) X(searchRecents) X(pinned) X(recents) X(removeFromList) \
    X(openLocation) X(pin) X(unpin) X(notFound) X(synced) X(firstUseHint) X(removeLink) \
    X(linkAddress) X(linkTextHint) X(linkText) X(insertLink) X(invalidUrl) X(landscape) X(apply) \
    X(customMargins) X(sameMargins) X(marginTextAreaError) X(marginRangeError) X(marginRight) \
    X(marginLeft) X(marginBottom) X(marginTop) X(decimalSeparator) X(recoveredMessage) \
    X(restore) X(delete_) X(groupDelete) X(later) X(recoveredTitle) X(allFonts) \
    X(calligraphicFonts) X(searchFont) X(fontSize) X(insertTable) X(insertTableDialog) \
    X(tabFile) X(tabCadre) X(cadre) X(tabArtText) X(tabShape) X(tabTable) X(tabView) \
    X(tabReview) X(tabLayout) X(tabInsert) X(tabHome) X(navOpen) X(navNew) X(closeDocument) \
    X(about) X(settings) X(print) X(backToDocument) X(widthCm) X(wholeWord) X(matchCase) \
    X(replaceAll) X(replace) X(replaceHint) X(next) X(previous) X(findHint) X(find) X(insert) \
    X(symbolDoubleClickHint) X(symbolPick) X(noSymbolFound) X(recentSymbols) X(symbolFont) \
    X(symbolSearchHint) X(symbolsTitle) X(credits) X(noAccountBadge) X(offlineBadge) \
    X(modeInstalled) X(modePortable) X(modeStore) X(slogan) X(creditFontsTitle) \
    X(creditInterface) X(creditLibreOffice) X(creditMathjax) X(creditMathlive) X(creditTiptap) \
    X(browse) X(recentDocuments) X(moreTemplates) X(newDocument) X(homeSubtitle) X(openTitle) \
    X(newSubtitle) X(noRecentsHint) X(noRecents) X(noPinnedHint) X(noPinned) \
    X(noSearchResultHint) X(noSearchResult) X(missing) X(available) X(libreOfficeFound) \
    X(dataFolderHint) X(dataFolder) X(defaultFontHint) X(defaultFont) X(autosaveHint) \
    X(autosave) X(spellingHint) X(spelling) X(themeColorHint) X(themeColor) X(darkModeHint) \
    X(darkMode) X(languageHint) X(language) X(printPreview) X(cadreTitles) X(cadreBoxes) \
    X(recentColors) X(standardColors) X(themeColors) X(noColor) X(automaticColor) X(groupFont) \
    X(moreSymbols) X(commonSymbols) X(dateFormats) X(redo) X(undoShort) X(lightMode) \
    X(collapseRibbon) X(pinRibbon) X(artTextChoose) X(cadreTextColor) X(removeCadreHint) \
    X(removeCadre) X(cadreWidthHint) X(groupCadreSize) X(cadreShadow) X(cadreSquare) \
    X(cadreRounded) X(groupCadreShape) X(cadreFill) X(groupCadreFill) X(cadreDouble) \
    X(cadreDotted) X(cadreDashed) X(cadreSolid) X(cadreLine) X(strokeWidth) X(cadreBorderColor) \
    X(groupCadreBorder) X(groupCadreStyles) X(headerFooter) X(groupHeaderFooter) X(pageBreak) \
    X(horizontalLine) X(dateTime) X(groupElements) X(link) X(groupLinks) X(symbol) \
    X(mathStructuresHint) X(mathStructures) X(mathFormulasHint) X(mathFormulas) X(editEquation) \
    X(centeredEquationHint) X(centeredEquation) X(newEquationHint) X(newEquation) \
    X(equationHint) X(equation) X(groupMath) X(rows) X(columns) X(imageHint) X(pageNumbersHint) \
    X(pageNumbers) X(footerHint) X(footerText) X(headerHint) X(headerText) X(shapes) \
    X(imageTooBig) X(chooseImage) X(cadreHint) X(cellColor) X(headerRow) X(groupTableStyle) \
    X(splitCell) X(mergeCells) X(groupMerge) X(deleteTable) X(deleteColumn) X(deleteRow) \
    X(insertRight) X(insertLeft) X(insertBelow) X(insertAbove) X(groupRowsCols) X(noBorders) \
    X(allBorders) X(borders) X(deleteImage) X(replaceImage) X(flipV) X(flipH) X(rotateRight) \
    X(rotateLeft) X(groupRotate) X(groupEditing) X(copy) X(cut) X(paste) X(groupClipboard) \
    X(textColor) X(highlightColor) X(superscript) X(subscript) X(strike) X(underline) X(italic) \
    X(bold) X(clearFormat) X(shrinkFont) X(growFont) X(caseTitle) X(caseUpper) X(caseLower) \
    X(caseSentence) X(changeCase) X(alignRight) X(alignCenter) X(alignLeft) X(shading) \
    X(paragraphBorder) X(justify) X(lineSpacing) X(indent) X(outdent) X(numbering) X(bullets) \
    X(groupParagraph) X(paperSize) X(groupPaper) X(customMarginsShort) X(margins) \
    X(groupPosition) X(positionOnPage) X(positionWithWrap) X(sendToBack) X(bringToFront) \
    X(sendBackward) X(bringForward) X(groupArrange) X(wrapText) X(groupAlign) X(statistics) \
    X(groupProofing) X(statReading) X(statParagraphs) X(statCharsNoSpaces) X(statChars) \
    X(statWords) X(pageMode) X(readingMode) X(groupPrint) X(groupTheme) X(gridlines) X(ruler) \
    X(groupShow) X(pageWidth) X(groupViews) X(zoomPercent) X(shapeOutline) X(borderColor) \
    X(shapeText) X(groupText) X(shapeInterior) X(shapeInteriorColor) X(groupShapeStyle) \
    X(shapeTextHint) X(editArtTextHint) X(editArtText) X(shapeStyles) X(editorLoading) \
    X(editorFailedMessage) X(editorFailedTitle) X(languageName) X(quit)

// The texts of one language. Any code other than "en" reads as French.
class S
{
public:
    explicit S(QString languageCode);

    static S current();

    QString code() const { return m_code; }
    bool isEnglish() const;

    // Table key of a property member: its name without a trailing underscore.
    static QString propertyKey(QLatin1StringView member);
    static QStringList propertyKeys();

    // The text of a key in this language; a key missing from the table reads as itself.
    QString text(const QString& key) const;

#define ORVEL_S_DECLARE_PROPERTY(name) \
    QString name() const { return text(propertyKey(QLatin1StringView(#name))); }
    ORVEL_S_PROPERTIES(ORVEL_S_DECLARE_PROPERTY)
#undef ORVEL_S_DECLARE_PROPERTY

    QString relativeDate(const QDateTime& at, const QDateTime& now = QDateTime::currentDateTime()) const;
    QString fileError(const QString& path, const QString& reason) const;
    // extension includes its dot, e.g. ".doc".
    QString formatNotSavable(const QString& extension) const;
    QString exportDone(const QString& path) const;
    // files: one path per line.
    QString recoveryDamaged(const QString& files) const;
    QString recoveryCorrupt(const QString& title) const;
    QString pdfModeIntro(const QString& fileName) const;
    QString saveChangesQuestion(const QString& title) const;
    QString dataErrorMessage(const QString& path, const QString& reason) const;
    // format is the DocFormat value name ("docx", "orvel", ...).
    QString formatDescription(const QString& format) const;
    QString formatName(const QString& format) const;
    QString locationInstallHint(const QString& locationId) const;
    QString tableSize(int columns, int rows) const;
    QString replacedCount(int count) const;
    QString matchCount(int index, int total) const;
    QString greeting(const QDateTime& at = QDateTime::currentDateTime()) const;
    QString browseHint(const QStringList& formats) const;
    QString mathFormulaName(const QString& id) const;
    QString mathFormulaSection(const QString& id) const;
    QString mathStructureName(const QString& id) const;
    QString mathSection(const QString& id) const;
    QString shapeName(const QString& name) const;
    QString shapeCategory(const QString& id) const;
    QString artStyleName(const QString& style) const;
    QString styleHeading(int level) const;
    // The four margins are already formatted (e.g. "2,54 cm").
    QString marginSummary(const QString& top, const QString& bottom, const QString& left,
                          const QString& right) const;
    QString marginPresetName(const QString& preset) const;
    QString positionName(const QString& vertical, const QString& horizontal) const;
    QString wrapName(const QString& mode) const;
    QString readingTime(int minutes) const;
    QString number(qint64 value) const;
    QString charCount(qint64 count) const;
    QString wordCount(qint64 count) const;
    QString pageOf(int page, int count) const;

private:
    std::optional<QString> find(const QString& key) const;
    // op.id when the table has it, else op.fallback when given, else the id itself.
    QString keyed(QLatin1StringView op, const QString& id, QLatin1StringView fallback = {}) const;
    QString plural(QLatin1StringView op, qint64 count) const;

    QString m_code;
};

} // namespace orvel
