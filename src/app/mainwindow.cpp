/*
 * Keeps one content widget filling a window without margins, and swaps it on request.
 */
#include "mainwindow.h"

#include <QVBoxLayout>

namespace orvel {

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void MainWindow::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    if (m_content) {
        layout()->removeWidget(m_content);
        // Deferred, because the old content may still be on the call stack, as the splash is when
        // its completion callback leads here.
        m_content->deleteLater();
    }
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        layout()->addWidget(m_content);
        m_content->show();
    }
}

} // namespace orvel
