#pragma once

#include <QWidget>

namespace orvel {

// The body of a tab whose groups are not built yet: its title, so the tab still switches
// visibly.
class PlaceholderTab : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderTab(const QString& title, QWidget* parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

} // namespace orvel
