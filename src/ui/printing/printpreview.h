#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcorotask.h>

#include <functional>

class QAbstractButton;
class QLabel;

namespace orvel {

class PdfPageView;

// The theme colours the preview is drawn with: the title gradient's two ends and the
// workspace around the pages.
struct PrintPreviewColors
{
    QColor accent{0x1E, 0x4F, 0xD8};
    QColor accentLight{0x2D, 0x63, 0xF0};
    QColor workspace{0xE9, 0xEC, 0xF1};
};

// The print preview over the whole window: a 56 px header bar on the title gradient (back
// arrow, title, Print and Close) above every page of the PDF. Printing leaves it open.
class PrintPreview final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeaderHeight = 56;

    // Throws the DocumentException of a PDF that cannot be opened.
    PrintPreview(const QString& pdfFile, std::function<void()> printAction, QWidget* window,
                 const PrintPreviewColors& colors = {});

    PdfPageView* view() const { return m_view; }
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* printButton() const { return m_print; }
    QAbstractButton* closeButton() const { return m_close; }
    QWidget* header() const { return m_header; }

    // Fades in over the window.
    void open();
    // Hides the preview, emits closed and deletes it later.
    void dismiss();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_printAction;
    QWidget* m_header = nullptr;
    PdfPageView* m_view = nullptr;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_print = nullptr;
    QAbstractButton* m_close = nullptr;
    bool m_dismissed = false;
};

// Opens the preview over window and completes when it is closed.
QCoro::Task<void> showPrintPreview(QWidget* window, QString pdfFile,
                                   std::function<void()> printAction,
                                   PrintPreviewColors colors = {});

} // namespace orvel
