/*
 * Carries picture wrapping between office packages and the editor's HTML. Going in, the two read
 * functions list one ObjectWrap per picture in document order, and inject pairs that list with the
 * img tags by position, so both sides must see the same pictures in the same order. Going out,
 * apply decodes mode, offsets and stacking from a frame's name and gives the frame a graphic style
 * of its own. Offsets count for the front and behind modes; a floated picture is read with x and y
 * at 0. An unreadable package gives an empty list, which leaves the HTML unchanged.
 */
#include "objectwrap.h"

#include "odtxml.h"
#include "pageunits.h"
#include "ziptools.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvel {

using namespace OdtXml;

namespace {

// CSS counts 96 pixels to the inch, so a centimetre is 96 / 2.54 pixels.
constexpr double kPxPerCm = 37.79527559055118;

// Rounds to a tenth and drops a zero fraction: 12.04 gives "12", 12.34 gives "12.3".
QString pixels(double v)
{
    const double rounded = std::round(v * 10) / 10;
    if (rounded == std::floor(rounded))
        return QString::number(qint64(rounded));
    return QString::number(rounded, 'f', 1);
}

// An inch is 914400 EMU and 96 pixels, hence 9525 EMU per pixel: an offset of 95250 gives 10. Text
// that is no whole number, as when the position is given by alignment, gives 0.
int emuToPx(const pugi::xml_node& position)
{
    bool ok = false;
    const qint64 emu = trimmed(textOf(child(position, Ns::wp, "posOffset"))).toLongLong(&ok);
    return ok ? int(std::round(double(emu) / 9525)) : 0;
}

// Needs ranks sorted and holding the height of every anchor, unreadable ones as 0, just as read
// builds it; the lookup then finds each height. A drawing without an anchor is inline.
ObjectWrap docxWrap(const pugi::xml_node& drawing, const std::vector<qint64>& ranks)
{
    const pugi::xml_node anchor = child(drawing, Ns::wp, "anchor");
    if (!anchor)
        return {};
    bool ok = false;
    qint64 height = QString::fromUtf8(anchor.attribute("relativeHeight").value()).toLongLong(&ok);
    if (!ok)
        height = 0;
    ObjectWrap w;
    // The huge relativeHeight values become small stacking numbers counted from 1. Equal heights
    // share the first one's place and leave a gap after it: heights 5, 5, 9 give 1, 1, 3.
    w.z = 1 + int(std::find(ranks.begin(), ranks.end(), height) - ranks.begin());
    const pugi::xml_node posH = child(anchor, Ns::wp, "positionH");
    // Has to come before the search below, whose "wrap" prefix would match wrapNone as well and
    // turn a free picture into a floated one.
    if (child(anchor, Ns::wp, "wrapNone")) {
        w.wrap = !std::strcmp(anchor.attribute("behindDoc").value(), "1")
                     ? QStringLiteral("behind")
                     : QStringLiteral("front");
        w.x = emuToPx(posH);
        w.y = emuToPx(child(anchor, Ns::wp, "positionV"));
        return w;
    }
    // The kinds of wrapping are separate elements with names that start with "wrap", so the first
    // such child tells the kind.
    pugi::xml_node wrapElement;
    for (pugi::xml_node c = anchor.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && !std::strncmp(localName(c), "wrap", 4)) {
            wrapElement = c;
            break;
        }
    }
    // Text above and below only has no mode of its own here, so such a picture is treated as
    // inline.
    if (!wrapElement || hasLocalName(wrapElement, "wrapTopAndBottom"))
        return {};
    // wrapText names the side the text runs on: text on the left means the picture stands on the
    // right.
    const bool right = trimmed(textOf(child(posH, Ns::wp, "align"))) == QLatin1String("right")
                       || !std::strcmp(wrapElement.attribute("wrapText").value(), "left");
    w.wrap = right ? QStringLiteral("squareRight") : QStringLiteral("squareLeft");
    return w;
}

// Goes through millimetres: "2.54cm" is 25.4 mm, which gives 96 pixels. A missing or unreadable
// length counts as 0.
int odfPx(const pugi::xml_node& frame, const char* local)
{
    const pugi::xml_attribute a = attr(frame, Ns::svg, local);
    const double mm = a ? PageUnits::odfToMm(QString::fromUtf8(a.value())).value_or(0) : 0;
    return int(std::round(mm / 10 * kPxPerCm));
}

// Wrapping stands in the graphic style and not on the frame, so the frame's style name is looked
// up in graphics. A name without an entry gives a null node, hence an empty wrap value and an
// inline picture.
ObjectWrap odtWrap(const pugi::xml_node& frame, const QHash<QString, pugi::xml_node>& graphics)
{
    const pugi::xml_attribute anchor = attr(frame, Ns::text, "anchor-type");
    if (anchor && !std::strcmp(anchor.value(), "as-char"))
        return {};
    const pugi::xml_node props = graphics.value(attrText(frame, Ns::draw, "style-name"));
    bool ok = false;
    int z = attrText(frame, Ns::draw, "z-index").toInt(&ok);
    if (!ok)
        z = 0;
    const QString wrap = props ? attrText(props, Ns::style, "wrap") : QString();
    ObjectWrap w;
    w.z = z;
    // Text running through the picture is the free case, the only one where the frame's own
    // offsets are read.
    if (wrap == QLatin1String("run-through")) {
        w.wrap = attrText(props, Ns::style, "run-through") == QLatin1String("background")
                     ? QStringLiteral("behind")
                     : QStringLiteral("front");
        w.x = odfPx(frame, "x");
        w.y = odfPx(frame, "y");
        return w;
    }
    if (wrap.isEmpty() || wrap == QLatin1String("none"))
        return {};
    // ODF's wrap value names the side the text takes, so "left" puts the picture on the right. The
    // other values float it left unless its position says right.
    const bool right = attrText(props, Ns::style, "horizontal-pos") == QLatin1String("right")
                       || wrap == QLatin1String("left");
    w.wrap = right ? QStringLiteral("squareRight") : QStringLiteral("squareLeft");
    return w;
}

// Picks the namespace from the prefix. Anything other than draw: or text: is taken as svg:, so a
// new prefix needs its own branch here.
void setFrameAttr(pugi::xml_node frame, const char* qualified, const QString& value)
{
    const char* uri = !std::strncmp(qualified, "draw:", 5)   ? Ns::draw
                      : !std::strncmp(qualified, "text:", 5) ? Ns::text
                                                             : Ns::svg;
    setAttr(frame, uri, qualified, value);
}

// The counterpart of odtWrap: what is written here reads back as the same mode. Any mode other
// than front, behind and squareLeft is written as squareRight, so callers must leave inline out.
void appendWrapStyle(pugi::xml_node automatic, const QString& name, const QString& mode)
{
    pugi::xml_node s = automatic.append_child("style:style");
    s.append_attribute("style:name").set_value(utf8(name).c_str());
    s.append_attribute("style:family").set_value("graphic");
    s.append_attribute("style:parent-style-name").set_value("Graphics");
    pugi::xml_node p = s.append_child("style:graphic-properties");
    const bool free = mode == QLatin1String("front") || mode == QLatin1String("behind");
    const bool left = mode == QLatin1String("squareLeft");
    // The side is that of the text, so a picture floated left gets "right".
    p.append_attribute("style:wrap").set_value(free ? "run-through" : left ? "right" : "left");
    if (free) {
        p.append_attribute("style:run-through")
            .set_value(mode == QLatin1String("front") ? "foreground" : "background");
    } else {
        p.append_attribute("style:number-wrapped-paragraphs").set_value("no-limit");
    }
    // "from-left" and "from-top" make the frame's svg:x and svg:y count; a floated picture is
    // placed by its side alone.
    p.append_attribute("style:horizontal-pos")
        .set_value(free   ? "from-left"
                   : left ? "left"
                          : "right");
    p.append_attribute("style:vertical-pos").set_value(free ? "from-top" : "top");
    p.append_attribute("style:horizontal-rel").set_value("paragraph");
    p.append_attribute("style:vertical-rel").set_value("paragraph");
}

} // namespace

QString ObjectWrap::toString() const
{
    return QStringLiteral("ObjectWrap(%1, %2, %3, %4)").arg(wrap).arg(x).arg(y).arg(z);
}

// "ov-wrap-front-12.5--4-2" gives front, x 12.5, y -4, z 2: the second hyphen before the 4 is its
// sign. The pattern isn't tied to the end of the name, so text after the last number is ignored.
std::optional<ObjectWrap> ObjectWrap::fromName(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral(
        "^ov-wrap-(inline|squareLeft|squareRight|front|behind)-(-?[\\d.]+)-(-?[\\d.]+)-(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(*name);
    if (!m.hasMatch())
        return std::nullopt;
    ObjectWrap w;
    w.wrap = m.captured(1);
    // The pattern lets through numbers that don't convert, such as "1.2.3" or a z too large for an
    // int; these become 0 and the mode still holds.
    bool ok = false;
    w.x = m.captured(2).toDouble(&ok);
    if (!ok)
        w.x = 0;
    w.y = m.captured(3).toDouble(&ok);
    if (!ok)
        w.y = 0;
    w.z = m.captured(4).toInt(&ok);
    if (!ok)
        w.z = 0;
    return w;
}

namespace ObjectWrapDocx {

QList<ObjectWrap> read(const QByteArray& docx)
{
    try {
        const ZipPackage package(docx);
        XmlDoc doc = readXmlEntry(package, QStringLiteral("word/document.xml"));
        if (!doc)
            return {};
        const std::vector<pugi::xml_node> drawings = descendants(*doc, Ns::w, "drawing");
        // Heights are gathered from all anchored drawings, also those without a picture, so a
        // picture keeps its rank among shapes too.
        std::vector<qint64> ranks;
        for (const pugi::xml_node& d : drawings) {
            if (const pugi::xml_node anchor = child(d, Ns::wp, "anchor")) {
                bool ok = false;
                const qint64 h =
                    QString::fromUtf8(anchor.attribute("relativeHeight").value()).toLongLong(&ok);
                ranks.push_back(ok ? h : 0);
            }
        }
        std::sort(ranks.begin(), ranks.end());
        QList<ObjectWrap> out;
        // Only drawings that hold a blip, the reference to an image, are listed; an extra entry
        // would upset the pairing by position in inject.
        for (const pugi::xml_node& d : drawings) {
            if (!descendants(d, nullptr, "blip").empty())
                out << docxWrap(d, ranks);
        }
        return out;
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    return {};
}

} // namespace ObjectWrapDocx

namespace ObjectWrapOdt {

QList<ObjectWrap> read(const QByteArray& odt)
{
    try {
        const ZipPackage package(odt);
        XmlDoc content = readXmlEntry(package, QStringLiteral("content.xml"));
        if (!content)
            return {};
        // The nodes kept here are handles into content, which must outlive the table. A style
        // without graphic properties is stored as a null node.
        QHash<QString, pugi::xml_node> graphics;
        for (const pugi::xml_node& s : descendants(*content, Ns::style, "style")) {
            const QString name = attrText(s, Ns::style, "name");
            if (!graphics.contains(name))
                graphics.insert(name, child(s, Ns::style, "graphic-properties"));
        }
        const std::vector<pugi::xml_node> bodies = descendants(*content, Ns::office, "body");
        if (bodies.empty())
            return {};
        QList<ObjectWrap> out;
        for (const pugi::xml_node& f : descendants(bodies.front(), Ns::draw, "frame")) {
            if (child(f, Ns::draw, "image"))
                out << odtWrap(f, graphics);
        }
        return out;
    } catch (const PackageError&) {
    } catch (const XmlError&) {
    }
    return {};
}

// Gives each wrapped frame a style of its own, OvWrap1, OvWrap2 and so on, in place of the style
// it had. Without an automatic-styles element there is nowhere to put them, so no frame is touched
// and the result is 0.
int apply(pugi::xml_document& content)
{
    pugi::xml_node automatic = child(content.document_element(), Ns::office, "automatic-styles");
    if (!automatic)
        return 0;
    int n = 0;
    for (pugi::xml_node frame : descendants(content, Ns::draw, "frame")) {
        const pugi::xml_attribute nameAttr = attr(frame, Ns::draw, "name");
        const std::optional<ObjectWrap> w = ObjectWrap::fromName(
            nameAttr ? std::optional<QString>(QString::fromUtf8(nameAttr.value())) : std::nullopt);
        if (!w || w->isInline())
            continue;
        const QString style = QStringLiteral("OvWrap%1").arg(++n);
        appendWrapStyle(automatic, style, w->wrap);
        setFrameAttr(frame, "draw:style-name", style);
        setFrameAttr(frame, "text:anchor-type", QStringLiteral("paragraph"));
        // ODF allows no negative z-index, so anything below 0 is written as 0.
        setFrameAttr(frame, "draw:z-index", QString::number(std::max(w->z, 0)));
        if (w->wrap == QLatin1String("front") || w->wrap == QLatin1String("behind")) {
            // Pixels to centimetres, times 10 for millimetres: 96 pixels is 25.4 mm.
            setFrameAttr(frame, "svg:x", PageUnits::mmToCm(w->x / kPxPerCm * 10));
            setFrameAttr(frame, "svg:y", PageUnits::mmToCm(w->y / kPxPerCm * 10));
        }
    }
    return n;
}

QByteArray applyToOdt(const QByteArray& odt)
{
    const ZipPackage package(odt);
    XmlDoc content = readXmlEntry(package, QStringLiteral("content.xml"));
    if (!content || apply(*content) == 0)
        return odt;
    return ZipTools::rebuildZip(package, {{QStringLiteral("content.xml"), serialize(*content)}});
}

} // namespace ObjectWrapOdt

namespace ObjectWrapHtml {

// Tags of wrapped pictures are rewritten, and the rest of the HTML is copied as it stands.
QString inject(const QString& html, const QList<ObjectWrap>& wraps)
{
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression old(
        QStringLiteral("\\s*\\bdata-ov-(?:wrap|x|y|z)=\"[^\"]*\""));
    QList<QRegularExpressionMatch> tags;
    for (auto it = img.globalMatch(html); it.hasNext();)
        tags << it.next();
    // With differing counts there is no telling which wrap belongs to which tag, so nothing is
    // written rather than something on the wrong picture.
    if (tags.isEmpty() || tags.size() != wraps.size())
        return html;
    if (std::all_of(wraps.begin(), wraps.end(), [](const ObjectWrap& w) { return w.isInline(); }))
        return html;
    QString out;
    qsizetype last = 0;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const ObjectWrap& w = wraps[i];
        // Skipping leaves last where it is, so this tag goes out unchanged with the next stretch
        // copied.
        if (w.isInline())
            continue;
        const QRegularExpressionMatch& m = tags[i];
        QString tag = m.captured(0);
        // Attributes from an earlier pass go first, or the tag would hold them twice.
        tag.remove(old);
        // The closing characters are cut off so the attributes can go inside the tag, then put
        // back in the same form.
        const bool selfClosing = tag.endsWith(QLatin1String("/>"));
        tag.chop(selfClosing ? 2 : 1);
        while (!tag.isEmpty() && tag.back().isSpace())
            tag.chop(1);
        tag += QStringLiteral(
                   " data-ov-wrap=\"%1\" data-ov-x=\"%2\" data-ov-y=\"%3\" data-ov-z=\"%4\"")
                   .arg(w.wrap, pixels(w.x), pixels(w.y), QString::number(w.z));
        tag += selfClosing ? QStringLiteral("/>") : QStringLiteral(">");
        out += QStringView(html).mid(last, m.capturedStart() - last);
        out += tag;
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

} // namespace ObjectWrapHtml

} // namespace orvel
