#pragma once

#include <QList>
#include <QWidget>

namespace orvel {

// A titled group of the ribbon body: the children side by side in a 70 px band, the title
// centred under them.
class RibbonGroup : public QWidget
{
    Q_OBJECT

public:
    RibbonGroup(const QString& title, const QList<QWidget*>& children, QWidget* parent = nullptr);

    QString title() const { return m_title; }

    static constexpr int kBandHeight = 70;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

// The hairline between two groups, fading out at both ends.
class RibbonSeparator : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonSeparator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvel
