#pragma once

#include <QHash>
#include <QString>

namespace orvel {

// The page's HTML with its pictures kept apart, so that a snapshot of a long illustrated
// document does not carry every picture across the web channel each time: in `html` each
// picture's src attribute holds a reference, and `pictures` maps a reference to the attribute's
// text as the HTML writes it.
struct SnapshotHtml
{
    QString html;
    QHash<QString, QString> pictures;

    // The HTML with every picture put back: the same text as the page's getHtml. A reference
    // without a picture stays as it is.
    QString assembled() const;
};

} // namespace orvel
