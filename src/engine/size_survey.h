#pragma once

#include <QStringList>
#include <atomic>
#include <optional>
#include <thread>

namespace brassmoor {

// Adds up the sizes of a run's sources on a thread of its own, so that the
// progress can tell the amount to copy without the run waiting for it. A
// source that cannot be looked at counts as empty (its copy fails anyway).
class SizeSurvey {
public:
    explicit SizeSurvey(QStringList sources);
    ~SizeSurvey(); // stops the survey if it still runs
    SizeSurvey(const SizeSurvey&) = delete;
    SizeSurvey& operator=(const SizeSurvey&) = delete;

    // The sum, once every source was looked at.
    std::optional<qint64> total() const;

private:
    std::atomic<qint64> m_total = 0;
    std::atomic<bool> m_done = false;
    std::jthread m_thread;
};

} // namespace brassmoor
