#pragma once

#include "settings_area.h"

#include <QSettings>

namespace brassmoor {

// The per-user settings area on QSettings. Every write is synced to disk at
// once, so nothing waits for the program to end.
class QtSettingsArea final : public SettingsArea {
public:
    // The user's own store: organization "Velmora", application "Brassmoor".
    QtSettingsArea();
    // A store in the given .ini file (for tests and tools).
    explicit QtSettingsArea(const QString& iniFile);

    std::optional<QString> value(const QString& key) const override;
    void setValue(const QString& key, const QString& text) override;

private:
    QSettings m_settings;
};

} // namespace brassmoor
