/*
 * Sums the sources' sizes on the jthread started by the constructor; total() reads the atomics
 * that thread writes. m_total is stored before m_done, so once total() sees m_done the sum it
 * loads is complete.
 */
#include "size_survey.h"

#include "platform/path_lookup.h"
#include "platform/platform_error.h"

namespace brassmoor {

SizeSurvey::SizeSurvey(QStringList sources)
    : m_thread([this, sources = std::move(sources)](const std::stop_token& stop) {
        qint64 total = 0;
        for (const QString& source : sources) {
            // A stop request ends the thread without setting m_done, so total() stays nullopt.
            if (stop.stop_requested())
                return;
            try {
                const std::optional<FileVersion> version = VersionAt(source);
                if (version && version->ordinary)
                    total += version->size;
            } catch (const PlatformError&) {
            }
        }
        m_total = total;
        m_done = true;
    }) {}

SizeSurvey::~SizeSurvey() = default; // the jthread asks to stop and joins

std::optional<qint64> SizeSurvey::total() const {
    if (!m_done)
        return std::nullopt;
    return m_total.load();
}

} // namespace brassmoor
