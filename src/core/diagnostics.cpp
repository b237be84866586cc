#include "diagnostics.h"

#include <iostream>
#include <mutex>

namespace orvel {

void diag(const QString& line)
{
    static std::mutex mutex;
    const QByteArray bytes = line.toUtf8() + '\n';
    const std::lock_guard lock(mutex);
    // Through std::cerr, whose buffer tests can take over.
    std::cerr.write(bytes.constData(), bytes.size());
    std::cerr.flush();
}

} // namespace orvel
