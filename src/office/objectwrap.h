#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <pugixml.hpp>

#include <optional>

namespace orvel {

// How a picture sits in the text: inline, floated left or right, or free in front of or behind
// the text at an offset in CSS pixels from its paragraph.
struct ObjectWrap
{
    QString wrap = QStringLiteral("inline");
    double x = 0;
    double y = 0;
    int z = 0;

    bool isInline() const { return wrap == QLatin1String("inline"); }
    QString toString() const;
    bool operator==(const ObjectWrap&) const = default;

    // The frame name the editor page gives a wrapped picture: ov-wrap-<mode>-<x>-<y>-<z>.
    static std::optional<ObjectWrap> fromName(const std::optional<QString>& name);
};

// The wrap of every picture of a DOCX, in document order. Never fails.
namespace ObjectWrapDocx {
QList<ObjectWrap> read(const QByteArray& docx);
} // namespace ObjectWrapDocx

namespace ObjectWrapOdt {
// The wrap of every picture frame of the body, in document order. Never fails.
QList<ObjectWrap> read(const QByteArray& odt);
// Anchors, wraps and positions every frame named ov-wrap-…; the same bytes when none is.
// Throws PackageError or XmlError on an unreadable package.
QByteArray applyToOdt(const QByteArray& odt);
// The number of frames rewritten in the parsed content.xml.
int apply(pugi::xml_document& content);
} // namespace ObjectWrapOdt

namespace ObjectWrapHtml {
// Writes data-ov-wrap/x/y/z onto the img tags, paired by position; unchanged when the counts
// differ or every picture is inline.
QString inject(const QString& html, const QList<ObjectWrap>& wraps);
} // namespace ObjectWrapHtml

} // namespace orvel
