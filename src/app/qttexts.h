#pragma once

#include <QObject>
#include <QTranslator>

namespace orvel {

// Qt's own texts (the file dialogs, a text field's context menu) in the program's language:
// Qt's French catalogue while the program speaks French, none in English. Follows the
// language setting as it changes.
class QtTexts final : public QObject
{
    Q_OBJECT

public:
    explicit QtTexts(QObject* parent = nullptr);
    ~QtTexts() override;

    // The catalogue now installed ("fr"), or empty for Qt's built-in English.
    QString language() const { return m_language; }

private:
    void follow();

    QTranslator m_translator;
    QString m_language;
};

} // namespace orvel
