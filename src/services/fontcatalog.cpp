/*
 * Keeps the picker's list in one function-local static, which starts as the default list and is
 * replaced when preload receives FontService's catalogue.
 */
#include "fontcatalog.h"

#include "embeddedfonts.h"
#include "fontservice.h"

#include <QCoroFuture>

namespace orvel {

namespace {

QStringList& current()
{
    static QStringList fonts = FontCatalog::defaultFonts();
    return fonts;
}

} // namespace

QStringList FontCatalog::fonts()
{
    return current();
}

QCoro::Task<void> FontCatalog::preload()
{
    // A failure in the await skips both the assignment and the registration below.
    current() = co_await FontService::instance().availableFonts();
    EmbeddedFonts::ensureLoaded();
}

const QStringList& FontCatalog::defaultFonts()
{
    static const QStringList fonts = {
        QStringLiteral("Dancing Script"), QStringLiteral("Pacifico"),
        QStringLiteral("Great Vibes"),    QStringLiteral("Satisfy"),
        QStringLiteral("Caveat"),         QStringLiteral("Calibri"),
        QStringLiteral("Arial"),          QStringLiteral("Times New Roman"),
    };
    return fonts;
}

const QStringList& FontCatalog::handwritingFamilies()
{
    // Relies on the order of shippedFamilies: its first five entries, Dancing Script to Caveat,
    // are the handwriting ones.
    static const QStringList families = FontService::shippedFamilies().mid(0, 5);
    return families;
}

} // namespace orvel
