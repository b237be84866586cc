#pragma once

#include <QString>

namespace orvel {

// How the ribbon shows font sizes and line spacings: whole numbers without decimals, others in
// their shortest decimal form with the interface language's separator ("10,5" / "10.5").
class NumberDisplay
{
public:
    static QString format(double value, const QString& language);
    // In the current interface language (French until the settings are loaded).
    static QString format(double value);
};

} // namespace orvel
