#pragma once

#include "localization.h"

#include <QWidget>

class QPushButton;

namespace orvel {

// A failed start-up step: a dimmed backdrop and a card with the failure and one Quit button.
class FailurePanel final : public QWidget
{
    Q_OBJECT

public:
    FailurePanel(const QString& title, const QString& message, const S& strings,
                 QWidget* parent = nullptr);

    QPushButton* quitButton() const { return m_quit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_quit;
};

} // namespace orvel
