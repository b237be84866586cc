#pragma once

#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace orvel::test {

// A task's value, filled in when the task finishes.
template<typename T>
struct Run
{
    bool done = false;
    std::optional<T> value;
};

template<typename T>
QCoro::Task<void> collectRun(QCoro::Task<T> task, std::shared_ptr<Run<T>> out)
{
    out->value = co_await task;
    out->done = true;
}

inline QCoro::Task<void> collectVoidRun(QCoro::Task<void> task, std::shared_ptr<Run<bool>> out)
{
    co_await task;
    out->value = true;
    out->done = true;
}

// Starts the task; its Run fills in as the event loop runs.
template<typename T>
std::shared_ptr<Run<T>> start(QCoro::Task<T>&& task)
{
    auto out = std::make_shared<Run<T>>();
    collectRun(std::move(task), out);
    return out;
}

inline std::shared_ptr<Run<bool>> startVoid(QCoro::Task<void>&& task)
{
    auto out = std::make_shared<Run<bool>>();
    collectVoidRun(std::move(task), out);
    return out;
}

// Waits for the modal dialog with that object name and presses its button of that name.
inline bool answer(const QString& dialogName, const QString& buttonName)
{
    QDialog* dialog = nullptr;
    waitUntil([&] {
        dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->objectName() == dialogName && dialog->isVisible();
    });
    if (!dialog || dialog->objectName() != dialogName)
        return false;
    auto* button = dialog->findChild<QAbstractButton*>(buttonName);
    if (!button)
        return false;
    button->click();
    return true;
}

} // namespace orvel::test
