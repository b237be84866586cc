#pragma once

#include "ovdialog.h"
#include "settingsservice.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvel::test {

// A shown main window to open dialogs over, and settings in a temporary folder so the
// interface language can be chosen per test.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsService::init(m_dir.file(QStringLiteral("settings.json")));
        m_window.resize(1000, 700);
        m_window.show();
    }

    void TearDown() override
    {
        // A failed test may leave its dialog open; close it so the next test starts clean.
        while (auto* modal = qobject_cast<OvDialog*>(QApplication::activeModalWidget())) {
            modal->done(QDialog::Rejected);
            QCoreApplication::processEvents();
        }
        SettingsService::reset();
    }

    void setLanguage(const QString& code)
    {
        AppSettingsChange change;
        change.language = code;
        SettingsService::instance().update(
            [&](const AppSettings& s) { return s.copyWith(change); });
    }

    QWidget* context() { return &m_window; }

    TempDir m_dir;
    QWidget m_window;
};

// The modal dialog of that object name once it is on screen and active, else nullptr.
inline OvDialog* openDialog(const QString& name)
{
    OvDialog* found = nullptr;
    waitUntil([&] {
        found = qobject_cast<OvDialog*>(QApplication::activeModalWidget());
        return found && found->objectName() == name && found->isVisible()
               && QApplication::activeWindow() == found;
    }, 5000);
    return found && found->objectName() == name ? found : nullptr;
}

inline QAbstractButton* button(QWidget* dialog, const QString& name)
{
    return dialog->findChild<QAbstractButton*>(name);
}

inline void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Sends the key where the keyboard focus is, as typing would.
inline void press(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeModalWidget();
    QTest::keyClick(target, key);
}

// The task's result once its dialog has closed; a dialog still open fails the test.
template<typename T>
T finish(QCoro::Task<T>& task)
{
    if (!waitUntil([&] { return task.isReady(); }, 5000))
        throw std::runtime_error("the dialog did not complete");
    return QCoro::waitFor(task);
}

inline bool stillOpen(QWidget* dialog)
{
    QTest::qWait(0);
    QCoreApplication::processEvents();
    return dialog->isVisible();
}

} // namespace orvel::test
