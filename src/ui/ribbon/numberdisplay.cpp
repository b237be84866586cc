/*
 * Turns a number into ribbon text, with a decimal comma for every language but "en".
 */
#include "numberdisplay.h"

#include "localization.h"

#include <QLocale>

#include <cmath>

namespace orvel {

QString NumberDisplay::format(double value, const QString& language)
{
    // The 1e15 bound keeps infinity and huge values away from the qint64 cast.
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (language != QLatin1String("en"))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString NumberDisplay::format(double value)
{
    return format(value, currentLanguage());
}

} // namespace orvel
