#pragma once

#include <QWidget>

namespace orvel {

// The application's one top-level window: the splash first, then the main content.
class MainWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Replaces what the window shows; the previous content is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

private:
    QWidget* m_content = nullptr;
};

} // namespace orvel
