/*
 * Reads and writes the remembered choices through a SettingsArea. Writes that throw are caught,
 * and only the first failure reaches the failure handler.
 */
#include "settings_store.h"

#include "platform/platform_error.h"

namespace brassmoor {

SettingsStore::SettingsStore(SettingsArea& area)
    : m_area(area) {}

QString SettingsStore::Get(const QString& key, const QString& fallback) const {
    return m_area.value(key).value_or(fallback);
}

void SettingsStore::Save(const QString& key, const QString& text) {
    QString description;
    try {
        m_area.setValue(key, text);
        return;
    } catch (const PlatformError& error) {
        description = error.description();
    } catch (const std::exception& error) {
        description = QString::fromLocal8Bit(error.what());
    }
    // The flag stays set, so later failures pass without another call to the handler.
    const bool first = !m_writeFailed;
    m_writeFailed = true;
    if (first && m_onFailure)
        m_onFailure(description);
}

bool SettingsStore::replaceForbidden() const {
    // Replacing forbidden characters defaults to on and skipping same content defaults to off; any
    // stored number other than zero means on.
    return StoredNumber(Get(kReplaceForbiddenKey, QStringLiteral("1"))) != 0;
}

bool SettingsStore::skipSameContent() const {
    return StoredNumber(Get(kSkipSameContentKey, QStringLiteral("0"))) != 0;
}

void SettingsStore::setSkipSameContent(bool skip) {
    Save(kSkipSameContentKey, skip ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::setReplaceForbidden(bool replace) {
    Save(kReplaceForbiddenKey, replace ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace brassmoor
