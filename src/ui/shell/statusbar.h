#pragma once

#include "docstats.h"
#include "hoversurface.h"
#include "icon.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace orvel {

class AppController;
class S;
class ZoomControl;

// One entry of the status bar: an optional icon and a text on a hover surface. Without an
// action it is drawn dimmed, as the page, character and language items are.
class StatusItem : public HoverSurface
{
    Q_OBJECT

public:
    static constexpr int kHeight = 22;
    static constexpr int kIconSize = 14;

    explicit StatusItem(std::optional<Icon> icon = std::nullopt, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    std::optional<Icon> icon() const { return m_icon; }
    // Text alignment inside a fixed width (the zoom percentage is right-aligned).
    void setAlignment(Qt::Alignment alignment);
    // Space left and right of the content.
    void setPadding(int padding);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter& painter, const QRectF& rect) override;

private:
    std::optional<Icon> m_icon;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    int m_padding = 8;
};

// The bar under the document: page, word and character counts and the language on the left;
// the view buttons and the zoom control on the right. It follows the page's statistics, the
// settings and the reading mode.
class StatusBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 28;

    explicit StatusBar(AppController& app, QWidget* parent = nullptr);

    // The texts of the items.
    static QString pageText(const S& s, const DocStats& stats);
    static QString wordsText(const S& s, qint64 words);
    static QString charsText(const S& s, qint64 chars);

    const DocStats& stats() const { return m_stats; }
    StatusItem* pageItem() const { return m_page; }
    StatusItem* wordsItem() const { return m_words; }
    StatusItem* charsItem() const { return m_chars; }
    StatusItem* languageItem() const { return m_language; }
    StatusItem* readModeButton() const { return m_readMode; }
    StatusItem* printLayoutButton() const { return m_printLayout; }
    ZoomControl* zoomControl() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setStats(const DocStats& stats);
    void refreshTexts();
    void refreshViewButtons();

    AppController& m_app;
    DocStats m_stats;
    StatusItem* m_page;
    StatusItem* m_words;
    StatusItem* m_chars;
    StatusItem* m_language;
    StatusItem* m_readMode;
    StatusItem* m_printLayout;
    ZoomControl* m_zoom;
};

} // namespace orvel
