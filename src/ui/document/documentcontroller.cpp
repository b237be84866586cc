/*
 * Answers for the open document's title from a stored value and for its unsaved state from the
 * application's editor bridge, and passes the bridge's dirty notice on as its own signal.
 */
#include "documentcontroller.h"

#include "appcontroller.h"
#include "localization.h"

namespace orvel {

DocumentController::DocumentController(AppController& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
{
    // Signal to signal: a dirty change in the bridge is emitted again as changed, so listeners
    // need to watch only this object.
    connect(&app.bridge(), &EditorBridge::dirtyChanged, this, &DocumentController::changed);
}

DocumentController::~DocumentController() = default;

QString DocumentController::title() const
{
    // A title that is stored but empty is returned as it is; the fallback, looked up on each call,
    // applies only when none is set.
    return m_title.value_or(S::current().untitled());
}

bool DocumentController::isDirty() const
{
    return m_app.bridge().isDirty();
}

QCoro::Task<void> DocumentController::open(QString) { co_return; }
QCoro::Task<void> DocumentController::openWithPicker(std::optional<QString>) { co_return; }
QCoro::Task<void> DocumentController::openDropped(QString, QByteArray) { co_return; }
QCoro::Task<void> DocumentController::load(LoadedDocument) { co_return; }
QCoro::Task<bool> DocumentController::save(bool) { co_return false; }
QCoro::Task<bool> DocumentController::saveAsFormat(DocFormat, std::optional<QString>) { co_return false; }
QCoro::Task<void> DocumentController::exportPdf(std::optional<QString>) { co_return; }
QCoro::Task<void> DocumentController::printDocument() { co_return; }
QCoro::Task<void> DocumentController::printPreview() { co_return; }
QCoro::Task<void> DocumentController::closeDocument() { co_return; }
QCoro::Task<bool> DocumentController::confirmDiscard() { co_return true; }
QCoro::Task<void> DocumentController::applyPage(PageSetup) { co_return; }
void DocumentController::dispose() {}

} // namespace orvel
