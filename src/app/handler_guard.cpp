#include "handler_guard.h"

#include "platform/platform_error.h"

namespace brassmoor {

void RunGuarded(UiService& ui, const std::function<void()>& handler) noexcept {
    try {
        try {
            handler();
        } catch (const CommandAbandoned&) {
        } catch (const CommandStopped&) {
        } catch (const PlatformError& error) {
            ShowPlainMessage(ui, error.description());
        } catch (const std::exception& error) {
            ShowPlainMessage(ui, QString::fromLocal8Bit(error.what()));
        }
    } catch (...) {
        // The message itself failed (or the window is closing): nothing more to do.
    }
}

} // namespace brassmoor
