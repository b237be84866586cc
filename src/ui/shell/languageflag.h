#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace orvel {

// The flag of an interface language: "fr" is France, anything else the United Kingdom.
void paintLanguageFlag(QPainter& painter, const QString& language, const QRectF& rect,
                       qreal opacity = 1.0);

} // namespace orvel
