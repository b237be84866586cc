#pragma once

#include <QLabel>
#include <QPushButton>

namespace orvel {

// The filled button of a dialog (style "primary"). An autofocus button takes the keyboard
// focus when its dialog opens, so Enter presses it.
class PrimaryButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PrimaryButton(const QString& label, QWidget* parent = nullptr);

    bool autofocus() const { return m_autofocus; }
    void setAutofocus(bool on);

private:
    bool m_autofocus = false;
};

// The outlined button of a dialog (style "secondary").
class SecondaryButton : public QPushButton
{
    Q_OBJECT

public:
    explicit SecondaryButton(const QString& label, QWidget* parent = nullptr);
};

// A borderless button in the accent colour (style "text"), for the least weighty answer.
class TextButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TextButton(const QString& label, QWidget* parent = nullptr);
};

// The caption above an input field.
class FieldLabel : public QLabel
{
    Q_OBJECT

public:
    static constexpr int kSpaceAbove = 4;
    static constexpr int kSpaceBelow = 6;

    explicit FieldLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace orvel
