// The running instance's reading of a second start's request line, over any bytes in any chunks.
#include "entries.h"
#include "support.h"

#include "instancelock.h"

#include <QByteArray>

namespace tavro::fuzz {

void InstanceRequest(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    // The first byte chooses the chunk size, so a line also arrives split.
    const std::size_t chunk = std::size_t(data[0] % 16) + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    // What the whole input is: the one request, or anything else once a line end or more than a
    // request's length has come.
    const qsizetype end = bytes.indexOf('\n');
    const bool request = end >= 0 && end < 64 && bytes.left(end).trimmed() == TInstanceLock::ActivateRequest;
    TInstanceRequest seen = TInstanceRequest::Incomplete;
    for (qsizetype at = 0; at < bytes.size() && seen == TInstanceRequest::Incomplete;
         at += static_cast<qsizetype>(chunk)) {
        // The server looks at what it holds, up to one byte past the longest request.
        const QByteArray held = bytes.left(at + static_cast<qsizetype>(chunk)).left(65);
        seen = ReadInstanceRequest(held);
        if (seen == TInstanceRequest::Incomplete)
            Check(held.indexOf('\n') < 0 && held.size() <= 64, "only a short text without a line end waits");
    }
    if (seen == TInstanceRequest::Activate)
        Check(request, "only the request line brings the window to the front");
    if (seen == TInstanceRequest::Refused) Check(!request, "the request line is never refused");
    if (request) Check(seen == TInstanceRequest::Activate, "the request line is taken");
}

} // namespace tavro::fuzz
