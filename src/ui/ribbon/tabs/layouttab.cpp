/*
 * Offers margins, orientation and paper size, and keeps the orientation buttons in step with the
 * document's page. Choices build a changed PageSetup from the current page and pass through apply
 * to the document controller. The controller's changed signal runs followPage, which refreshes the
 * margin preview and the active orientation. The margin and paper menus read the page when they
 * are built, then read it again when an entry is chosen.
 */
#include "layouttab.h"

#include "appcontroller.h"
#include "documentcontroller.h"
#include "localization.h"
#include "marginpreset.h"
#include "ovtheme.h"
#include "ribbondropdown.h"
#include "ribbonlargebutton.h"
#include "ribbonmenuitem.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

namespace {

// One icon colour shared by the table row, the dropdown buttons and the custom margins entry, so
// they match.
const QColor kLayout(0x0F766E);

RibbonTabTable layoutTable()
{
    RibbonCommand custom{
        .id = QStringLiteral("customMargins"),
        .labelKey = QStringLiteral("customMarginsShort"),
        .icon = Icon::customMargins,
        .look = RibbonLook::large,
        .iconColor = kLayout,
        .application = [](AppController& app) { app.launch(app.doc().customMargins()); }};
    const auto control = [](const char* id) {
        // The command list is empty because these controls change the page through the document
        // controller and send no editor command.
        return RibbonCustomControl{QString::fromLatin1(id), {}};
    };
    return {.commands = {custom},
            .custom = {control("margins"), control("portrait"), control("landscape"),
                       control("paperSize")},
            .groups = {{.titleKey = QStringLiteral("margins"),
                        .large = {QStringLiteral("margins"), QStringLiteral("customMargins")}},
                       {.title = QStringLiteral("Orientation"),
                        .large = {QStringLiteral("portrait"), QStringLiteral("landscape")}},
                       {.titleKey = QStringLiteral("groupPaper"),
                        .large = {QStringLiteral("paperSize")}}}};
}

PagePreview previewOf(const PageSetup& page, bool landscape)
{
    // The sides go in the order top, right, bottom, left, which the preset previews in marginsList
    // also use.
    return {page.marginTopMm, page.marginRightMm, page.marginBottomMm, page.marginLeftMm,
            landscape};
}

// Installs a QVBoxLayout, which marginsList and paperList rely on when they cast the menu's
// layout. The menu has no parent yet, so the caller owns it.
QWidget* menuColumn(int width)
{
    auto* menu = new QWidget;
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);
    menu->setFixedWidth(width);
    return menu;
}

// "Top 2.54 cm · Bottom 2.54 cm" over "Left 1.91 cm · Right 1.91 cm".
QString twoLineSummary(const QString& summary)
{
    const QString dot = QStringLiteral(" · ");
    const qsizetype first = summary.indexOf(dot);
    // In the example the first dot is at 11, the search resumes at 14 and finds the second at 28;
    // that one becomes the line break. With fewer than two dots the text is returned unchanged.
    const qsizetype second = first < 0 ? -1 : summary.indexOf(dot, first + dot.size());
    if (second < 0)
        return summary;
    QString out = summary;
    out.replace(second, dot.size(), QStringLiteral("\n"));
    return out;
}

class MenuDivider : public QWidget
{
public:
    explicit MenuDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(9);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The 1 px line sits in the middle of the 9 px height. In the 300 px margins menu the
        // divider is 292 px wide after the column margins, so the line is 280 px.
        p.fillRect(QRect(6, 4, width() - 12, 1), OvPalette::of(this).divider);
    }
};

} // namespace

const RibbonTabTable& LayoutTab::commandTable()
{
    static const RibbonTabTable table = layoutTable();
    return table;
}

LayoutTab::LayoutTab(AppController& app, QWidget* parent)
    : RibbonCommandTab(app, commandTable(), parent)
{
    build();
    connect(&app.doc(), &DocumentController::changed, this, &LayoutTab::followPage);
    // The first call is made by hand, since connecting does not replay earlier changes. It follows
    // build so that the buttons can exist.
    followPage();
}

const PageSetup& LayoutTab::page() const
{
    return app().doc().page();
}

void LayoutTab::apply(const PageSetup& page)
{
    // Only starts the change; the buttons are not touched here and wait for the changed signal.
    app().launch(app().doc().applyPage(page));
}

QWidget* LayoutTab::createCustom(const QString& id)
{
    const S s = S::current();
    if (id == QLatin1String("margins") || id == QLatin1String("paperSize")) {
        // Both dropdowns share this branch. The flag is captured by the menu builder, which runs
        // later and chooses the list by it.
        const bool margins = id == QLatin1String("margins");
        const QString label = margins ? s.margins() : s.paperSize();
        const Icon icon = margins ? Icon::margins : Icon::paperSize;
        auto* dropdown = new RibbonDropdown(
            [this, label, icon, id](const RibbonDropdown::Action& toggle) {
                auto* button = new RibbonLargeButton({.icon = icon,
                                                      .label = label,
                                                      .action = toggle,
                                                      .iconColor = kLayout,
                                                      .menu = true},
                                                     this);
                button->setObjectName(id);
                return button;
            },
            [this, margins](const RibbonDropdown::Action& close) {
                return margins ? marginsList(close) : paperList(close);
            },
            this);
        (margins ? m_margins : m_paper) = dropdown;
        return dropdown;
    }
    if (id == QLatin1String("portrait"))
        return m_portrait = orientationButton(PageOrientation::portrait);
    if (id == QLatin1String("landscape"))
        return m_landscape = orientationButton(PageOrientation::landscape);
    return nullptr;
}

RibbonLargeButton* LayoutTab::orientationButton(PageOrientation orientation)
{
    const bool landscape = orientation == PageOrientation::landscape;
    auto* button = new RibbonLargeButton(
        {.label = landscape ? S::current().landscape() : QStringLiteral("Portrait"),
         .action =
             [this, orientation] { apply(page().copyWith({.orientation = orientation})); },
         .customIcon =
             [this, landscape](QPainter& p, const QRectF& box) {
                 // Works on a copy of the shared preview and sets its own orientation, so both
                 // buttons show the same margins and m_preview stays unchanged.
                 PagePreview preview = m_preview;
                 preview.landscape = landscape;
                 // The 40 px preview shrunk into the 32 px the label leaves.
                 constexpr double k = 32.0 / 40.0;
                 p.save();
                 // The origin moves to the box centre, 1 px lower, so scaling by 0.8 shrinks
                 // around it: the square from -20 to 20 covers -16 to 16.
                 p.translate(box.center().x(), box.center().y() + 1);
                 p.scale(k, k);
                 preview.paint(p, QRectF(-20, -20, 40, 40), OvPalette::current());
                 p.restore();
             }},
        this);
    button->setObjectName(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    return button;
}

void LayoutTab::followPage()
{
    const PageSetup& p = page();
    const bool landscape = p.orientation == PageOrientation::landscape;
    // Built with landscape fixed to false, so the comparison below depends on the margins alone
    // and a change of orientation does not repaint the icons.
    const PagePreview preview = previewOf(p, false);
    // A preview repaints only when a margin changed.
    if (!(preview == m_preview)) {
        m_preview = preview;
        // The null checks allow a run before either button has been created.
        if (m_portrait)
            m_portrait->update();
        if (m_landscape)
            m_landscape->update();
    }
    if (m_portrait)
        m_portrait->setActive(!landscape);
    if (m_landscape)
        m_landscape->setActive(landscape);
}

QWidget* LayoutTab::marginsList(const std::function<void()>& close)
{
    const S s = S::current();
    QWidget* menu = menuColumn(300);
    auto* column = static_cast<QVBoxLayout*>(menu->layout());
    // A copy, so the marks in the list all compare against the same page.
    const PageSetup current = page();
    for (const MarginPreset& preset : MarginPreset::all()) {
        const PagePreview preview{preset.topMm, preset.rightMm, preset.bottomMm, preset.leftMm,
                                  false};
        auto* item = new RibbonMenuItem(
            {.label = s.marginPresetName(preset.name),
             .action =
                 [this, close, preset] {
                     close();
                     // Applies the preset to the page as it is at the click, not to the copy
                     // above, so later changes to other settings survive.
                     apply(preset.applyTo(page()));
                 },
             .leading = [preview](QPainter& p,
                                  const QRectF& box) { preview.paint(p, box, OvPalette::current()); },
             .leadingWidth = 30,
             .mark = preset.matches(current),
             .subtitle = twoLineSummary(PageDisplay::marginSummary(s, preset))},
            menu);
        item->setObjectName(QStringLiteral("margins:") + preset.name);
        item->setMinimumHeight(52);
        column->addWidget(item);
    }
    column->addWidget(new MenuDivider(menu));
    auto* custom = new RibbonMenuItem({.label = s.customMargins(),
                                       .action =
                                           [this, close] {
                                               close();
                                               app().launch(app().doc().customMargins());
                                           },
                                       .icon = Icon::customMargins,
                                       .iconColor = kLayout},
                                      menu);
    custom->setObjectName(QStringLiteral("margins:custom"));
    column->addWidget(custom);
    return menu;
}

QWidget* LayoutTab::paperList(const std::function<void()>& close)
{
    const S s = S::current();
    QWidget* menu = menuColumn(260);
    auto* column = static_cast<QVBoxLayout*>(menu->layout());
    const PageSetup setup = page();
    // With a custom size no named paper is marked, even if setup.paper equals one; the extra entry
    // at the end carries the mark instead.
    const bool custom = setup.hasCustomPaper();
    const PaperSize current = setup.paper;
    for (PaperSize paper : PaperSizes::all()) {
        auto* item = new RibbonMenuItem({.label = PageDisplay::paperLabel(s, paper),
                                         .action =
                                             [this, close, paper] {
                                                 close();
                                                 // Changes the paper and copies the rest of the
                                                 // current page.
                                                 apply(page().copyWith({.paper = paper}));
                                             },
                                         .mark = !custom && paper == current,
                                         .subtitle = PageDisplay::paperSubtitle(s, paper)},
                                        menu);
        item->setObjectName(QStringLiteral("paper:") + PaperSizes::name(paper));
        column->addWidget(item);
    }
    // The document's own size, kept as it came; choosing a named paper replaces it.
    if (custom) {
        auto* item = new RibbonMenuItem({.label = PageDisplay::customPaperLabel(s),
                                         .action = close,
                                         .mark = true,
                                         .subtitle = PageDisplay::paperSubtitle(s, setup)},
                                        menu);
        item->setObjectName(QStringLiteral("paper:custom"));
        column->addWidget(item);
    }
    return menu;
}

} // namespace orvel
