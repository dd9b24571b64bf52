#pragma once

#include <QtGlobal>
#include <functional>

namespace brassmoor {

// How a finished copy run went, as the desktop is told.
struct FinishedCopy {
    int copied = 0;
    int skipped = 0;
    int failed = 0;
};

// What the desktop around the window learns about long commands: progress or
// a count on the program's task-bar entry, and a notification when a copy run
// ends out of sight. Every call is fire-and-forget; none fails or waits.
class DesktopIntegration {
public:
    virtual ~DesktopIntegration() = default;
    // False when there is no desktop to tell (no session bus); then every
    // other call does nothing.
    virtual bool connected() const = 0;
    // A fraction from 0 to 1 on the task-bar entry.
    virtual void showProgress(double fraction) = 0;
    // A number (entries in the list) on the task-bar entry.
    virtual void showCount(qint64 count) = 0;
    // Takes progress and count off the task-bar entry.
    virtual void clear() = 0;
    // A notification with an action; `openDestination` runs when the user
    // picks it.
    virtual void notifyFinished(const FinishedCopy& copy,
                                std::function<void()> openDestination) = 0;
};

// For a window that tells the desktop nothing.
class NoDesktopIntegration final : public DesktopIntegration {
public:
    bool connected() const override { return false; }
    void showProgress(double) override {}
    void showCount(qint64) override {}
    void clear() override {}
    void notifyFinished(const FinishedCopy&, std::function<void()>) override {}
};

} // namespace brassmoor
