#pragma once

#include "jsonstore.h"
#include "uienums.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace orvel {

class AppController;
class S;
class SnackBar;

// The search field with the match count drawn inside its right end.
class FindSearchField final : public QLineEdit
{
    Q_OBJECT

public:
    explicit FindSearchField(QWidget* parent = nullptr);

    QString trailingText() const { return m_trailing; }
    QColor trailingColor() const { return m_trailingColor; }
    void setTrailingText(const QString& text, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_trailing;
    QColor m_trailingColor;
};

// The floating find and replace card. Searches run in the editor page through requests; the
// panel keeps the options and the last counts the page reported.
class FindPanel final : public QWidget
{
    Q_OBJECT

public:
    // How requests and commands reach the page; the application controller's unless given.
    using RequestFn = std::function<QCoro::Task<Json>(QString name, Json record)>;
    using ExecFn = std::function<void(QString name, Json args)>;

    explicit FindPanel(AppController& app, QWidget* parent = nullptr, RequestFn request = {},
                       ExecFn exec = {});
    ~FindPanel() override;

    static constexpr int kWidth = 380;
    static constexpr int kTypingDelayMs = 220;

    FindMode mode() const { return m_mode; }
    int matchCount() const { return m_count; }
    int currentMatch() const { return m_current; }
    bool isTypingPending() const;
    // The count text inside the search field; empty while it is not shown.
    QString matchText() const;
    QColor matchTextColor() const;

    FindSearchField* searchField() const { return m_search; }
    QLineEdit* replaceField() const { return m_replacement; }
    QCheckBox* matchCaseBox() const { return m_matchCase; }
    QCheckBox* wholeWordBox() const { return m_wholeWord; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* closeButton() const { return m_close; }
    QPushButton* switchToReplaceButton() const { return m_toReplace; }
    QPushButton* replaceButton() const { return m_replaceOne; }
    QPushButton* replaceAllButton() const { return m_replaceAll; }
    QWidget* replaceRow() const { return m_replaceRow; }

    // {query, caseSensitive, wholeWord} followed by the extra members.
    static Json buildRecord(const QString& query, bool caseSensitive, bool wholeWord,
                            const Json& extra = Json::object());

    // What a page answer means: a number of replacements, or the match counts.
    struct Answer
    {
        std::optional<int> replaced;
        std::optional<int> count;
        std::optional<int> current;
    };
    static Answer readAnswer(const Json& answer);

    // The text shown in the search field for the counts, none while the query is empty.
    struct CountText
    {
        QString text;
        bool noResults = false;
    };
    static std::optional<CountText> countText(const S& strings, const QString& query,
                                              int current, int count);

    // Sends request name with the options and extra members and applies the answer.
    QCoro::Task<void> run(QString name, Json extra = Json::object());

    // Stops the typing timer and removes the page's highlighting; the shell's closing of the
    // panel (or its deletion) does it once.
    void shutdown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setMode(FindMode mode);
    void reset();
    void retranslate();
    void refreshCountText();
    void startRun(const QString& name, Json extra = Json::object());
    Json replacementExtra() const;
    void followFindMode();

    AppController& m_app;
    RequestFn m_request;
    ExecFn m_exec;
    FindMode m_mode = FindMode::find;
    int m_count = 0;
    int m_current = 0;
    bool m_closed = false;
    bool m_focused = false;

    QTimer* m_typing;
    QLabel* m_icon;
    QLabel* m_title;
    QPushButton* m_toReplace;
    QToolButton* m_close;
    FindSearchField* m_search;
    QToolButton* m_previous;
    QToolButton* m_next;
    QWidget* m_replaceRow;
    QLineEdit* m_replacement;
    QPushButton* m_replaceOne;
    QPushButton* m_replaceAll;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
};

} // namespace orvel
