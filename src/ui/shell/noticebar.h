#pragma once

#include <QWidget>

class QLabel;

namespace orvel {

// A quiet bar over the page that says, once, what the open document loses in this program
// (several sections, pictures in headers and footers). It stays until closed or until another
// document comes.
class NoticeBar final : public QWidget
{
    Q_OBJECT

public:
    explicit NoticeBar(QWidget* parent = nullptr);

    // Shows text, or hides the bar when it is empty.
    void setText(const QString& text);
    QString text() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label = nullptr;
};

} // namespace orvel
