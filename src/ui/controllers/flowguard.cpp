/*
 * Recognises a flow's abandonment by rethrowing the stored exception and catching it by type; null
 * gives false.
 */
#include "flowguard.h"

namespace orvel {

bool isAbandoned(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const FlowAbandoned&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orvel
