/*
 * Lets the user pick a font family from a searchable popup. FontPicker shows the current family in
 * a FieldBox; its dropdown builds a FontList, which filters the catalogue as the user types and
 * reports a name through a callback. That callback closes the popup and then informs the owner.
 * The picker does not change its own field on a choice, so the owner has to call setCurrentFamily
 * to show the new name.
 */
#include "fontpicker.h"

#include "fontcatalog.h"
#include "localization.h"
#include "ovtheme.h"
#include "ribbondropdown.h"
#include "ribbonmenuitem.h"
#include "ribbontooltip.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orvel {

FieldBox::FieldBox(Action action, QWidget* parent)
    : HoverSurface(parent)
{
    setAction(std::move(action));
    setFixedSize(kWidth, 26);
}

void FieldBox::setText(const QString& text)
{
    m_text = text;
    update();
}

void FieldBox::paintContent(QPainter& p, const QRectF& rect)
{
    const OvPalette& pal = OvPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QFont font = AppTheme::font(12.5);
    p.setFont(font);
    p.setPen(pal.text);
    // Leaves 22 px at the right for the arrow, which takes the 12 px from right - 18 to right - 6;
    // longer names are cut with an ellipsis before they reach it.
    const QRectF textRect = rect.adjusted(8, 0, -22, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(m_text, Qt::ElideRight, int(textRect.width())));
    Icons::paint(p, Icon::chevronDown,
                       QRectF(rect.right() - 18, rect.center().y() - 6, 12, 12), pal.textMuted);
}

// Splits the fonts into two lists by a case-insensitive substring match, keeping the order of the
// input. A handwriting family is left out of the second list, so it is not shown twice. With the
// filter "ar", the catalogue Harp, Stone, Carta and the handwriting list Carta, the result is
// Carta in the first list and Harp in the second. An empty filter matches every name.
FontList::Sections FontList::sections(const QString& filter, const QStringList& catalogue,
                                      const QStringList& handwriting)
{
    const QString f = filter.toLower();
    const auto matches = [&f](const QString& name) {
        return f.isEmpty() || name.toLower().contains(f);
    };
    Sections s;
    for (const QString& name : handwriting) {
        if (matches(name))
            s.handwriting << name;
    }
    for (const QString& name : catalogue) {
        if (!handwriting.contains(name) && matches(name))
            s.others << name;
    }
    return s;
}

FontList::FontList(const QString& current, std::function<void(const QString&)> choose,
                   QWidget* parent)
    : QWidget(parent)
    , m_current(current)
    , m_choose(std::move(choose))
    , m_search(new QLineEdit(this))
    , m_entries(new QWidget)
    , m_entriesLayout(new QVBoxLayout(m_entries))
{
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 2, 8, 0);
    column->setSpacing(6);
    m_search->setPlaceholderText(S::current().searchFont());
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                        " { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    m_entriesLayout->setContentsMargins(0, 0, 0, 0);
    m_entriesLayout->setSpacing(0);
    scroll->setWidget(m_entries);
    column->addWidget(scroll, 1);
    // Each edit of the search text rebuilds the entries, and Return picks the first one. The
    // direct call to rebuild fills the list for the first time, as no text change has happened
    // yet.
    connect(m_search, &QLineEdit::textChanged, this, &FontList::rebuild);
    connect(m_search, &QLineEdit::returnPressed, this, &FontList::chooseFirst);
    rebuild();
}

void FontList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The zero timer puts off the focus change until control is back in the event loop, after the
    // popup has been shown. With m_search as context, the call is dropped if the field is
    // destroyed before then.
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(); });
}

// Replaces all entries with those matching the search text. The result is kept in m_shown, so that
// chooseFirst works on exactly what is visible.
void FontList::rebuild()
{
    // takeAt hands over the layout item but not its widget, so both are deleted. The stretch at
    // the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_entriesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown = sections(m_search->text(), FontCatalog::fonts(), FontCatalog::handwritingFamilies());
    const auto addSection = [this](const QString& header, const QStringList& names) {
        // A section without matches gets no heading either.
        if (names.isEmpty())
            return;
        // Children added to a shown list must be shown explicitly.
        auto* title = new RibbonMenuHeader(header, m_entries);
        m_entriesLayout->addWidget(title);
        title->show();
        for (const QString& name : names) {
            // Each name is set in its own typeface, so the list doubles as a preview.
            QFont font(name);
            font.setPixelSize(15);
            auto* item = new RibbonMenuItem({.label = name,
                                             .action = [this, name] { m_choose(name); },
                                             .mark = name == m_current,
                                             .labelFont = font},
                                            m_entries);
            m_entriesLayout->addWidget(item);
            item->show();
        }
    };
    addSection(S::current().calligraphicFonts(), m_shown.handwriting);
    addSection(S::current().allFonts(), m_shown.others);
    // Takes up the free height so that a few matches stay at the top; it must come after the
    // sections.
    m_entriesLayout->addStretch(1);
}

// Follows the order on screen, handwriting before the others, and does nothing when the search has
// no match.
void FontList::chooseFirst()
{
    if (!m_shown.handwriting.isEmpty())
        m_choose(m_shown.handwriting.front());
    else if (!m_shown.others.isEmpty())
        m_choose(m_shown.others.front());
}

FontPicker::FontPicker(std::function<void(const QString&)> fontChosen, QWidget* parent)
    : QWidget(parent)
    , m_fontChosen(std::move(fontChosen))
{
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The first function creates the field and stores it in m_box, so it must have run before
    // setCurrentFamily, which uses m_box unchecked. The second reads m_current each time it builds
    // a list, so the mark reflects the family set at that moment.
    m_dropdown = new RibbonDropdown(
        [this](const RibbonDropdown::Action& toggle) {
            m_box = new FieldBox(toggle, this);
            RibbonTooltip::attach(m_box, S::current().groupFont());
            m_box->setAccessibleName(S::current().groupFont());
            return m_box;
        },
        [this](const RibbonDropdown::Action& close) {
            return new FontList(m_current, [this, close](const QString& name) {
                // The popup is told to close before the owner is informed, so a handler that moves
                // the focus or opens something else does not compete with it.
                close();
                if (m_fontChosen)
                    m_fontChosen(name);
            });
        },
        this);
    row->addWidget(m_dropdown);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FontPicker::setCurrentFamily(const QString& family)
{
    m_current = family;
    m_box->setText(family);
}

// Gives null while there is no popup, so callers must check the result.
FontList* FontPicker::list() const
{
    return m_dropdown->popup() ? m_dropdown->popup()->findChild<FontList*>() : nullptr;
}

} // namespace orvel
