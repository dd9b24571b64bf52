#include "qt_settings_area.h"

#include "platform_error.h"

namespace brassmoor {

QtSettingsArea::QtSettingsArea()
    : m_settings(QStringLiteral("Velmora"), QStringLiteral("Brassmoor")) {}

QtSettingsArea::QtSettingsArea(const QString& iniFile)
    : m_settings(iniFile, QSettings::IniFormat) {}

std::optional<QString> QtSettingsArea::value(const QString& key) const {
    if (!m_settings.contains(key))
        return std::nullopt;
    return m_settings.value(key).toString();
}

void QtSettingsArea::setValue(const QString& key, const QString& text) {
    m_settings.setValue(key, text);
    m_settings.sync();
    // Only an access error means the value was not stored: a format error is
    // left from reading a damaged file, which the write has just replaced.
    if (m_settings.status() == QSettings::AccessError)
        throw PlatformError(
            QStringLiteral("The settings file %1 cannot be written.").arg(m_settings.fileName()));
}

} // namespace brassmoor
