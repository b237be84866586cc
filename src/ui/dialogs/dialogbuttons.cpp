/*
 * Gives the dialog buttons their common look through one setup function, which tags each with its
 * kind in the ovKind property; the constructors then add what differs.
 */
#include "dialogbuttons.h"

#include "ovtheme.h"

namespace orvel {

namespace {

void setUp(QPushButton* button, const char* kind)
{
    button->setProperty("ovKind", QString::fromLatin1(kind));
    button->setFont(AppTheme::font(14, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    // Only the primary button answers Enter; others would steal it as auto-default buttons.
    button->setAutoDefault(false);
}

} // namespace

PrimaryButton::PrimaryButton(const QString& label, QWidget* parent)
    : QPushButton(label, parent)
{
    setUp(this, "primary");
    // Must follow setUp, which has just set the Medium weight and would otherwise overwrite this
    // one.
    setFont(AppTheme::font(14, QFont::DemiBold));
}

void PrimaryButton::setAutofocus(bool on)
{
    m_autofocus = on;
    // Makes Enter press the button even though setUp turned auto-default off; the keyboard focus
    // itself is not moved here.
    setDefault(on);
}

SecondaryButton::SecondaryButton(const QString& label, QWidget* parent)
    : QPushButton(label, parent)
{
    setUp(this, "secondary");
}

TextButton::TextButton(const QString& label, QWidget* parent)
    : QPushButton(label, parent)
{
    setUp(this, "text");
}

FieldLabel::FieldLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setFont(AppTheme::font(12.5, QFont::DemiBold));
    setContentsMargins(0, kSpaceAbove, 0, kSpaceBelow);
}

} // namespace orvel
