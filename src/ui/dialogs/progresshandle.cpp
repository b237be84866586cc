/*
 * Lets an operation open, update and close one modal progress dialog. Two one-way flags, m_shown
 * and m_closed, make show() and close() take effect once each, and a close() that comes first
 * prevents opening. The dialog deletes itself after finishing, and the QPointer then reads null.
 */
#include "progresshandle.h"

#include "ovdialog.h"
#include "progresscard.h"

namespace orvel {

namespace {

constexpr int kWidth = 420;

} // namespace

ProgressHandle::ProgressHandle(std::chrono::milliseconds hintDelay, QObject* parent)
    : QObject(parent)
    , m_hintDelay(hintDelay)
{
}

ProgressHandle::~ProgressHandle()
{
    close();
}

void ProgressHandle::show(QWidget* context, const QString& text)
{
    if (m_shown || m_closed)
        return;
    m_shown = true;
    m_text = text;
    auto* dialog = new OvDialog(context, {}, std::nullopt, kWidth);
    dialog->setObjectName(QStringLiteral("progressDialog"));
    dialog->setDismissible(false);
    dialog->setContent(new ProgressCard(text, m_hintDelay));
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    m_dialog = dialog;
    dialog->open();
}

// Unchanged text emits nothing; new text is stored and announced even with no dialog open.
void ProgressHandle::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (m_dialog) {
        if (auto* card = dynamic_cast<ProgressCard*>(m_dialog->content()))
            card->setText(text);
    }
    emit textChanged(text);
}

void ProgressHandle::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_dialog)
        m_dialog->done(QDialog::Accepted);
}

} // namespace orvel
