#pragma once

#include "platform/settings_area.h"

#include <QString>
#include <functional>

namespace brassmoor {

inline const QString kDestinationKey = QStringLiteral("Destination");
inline const QString kOptionKey = QStringLiteral("Option");
inline const QString kShowAgainKey = QStringLiteral("ShowAgain");
// Whether characters a destination forbids are replaced by lookalikes ("1", the
// default) or such a name fails ("0").
inline const QString kReplaceForbiddenKey = QStringLiteral("ReplaceForbidden");
// Whether an entry whose bytes are already in the destination is skipped ("1")
// or copied as any other ("0", the default).
inline const QString kSkipSameContentKey = QStringLiteral("SkipSameContent");

// The three remembered choices, each saved the moment it changes. A store that
// cannot be written does not stop anything: the controls keep their live values
// and the first failure of the run is handed to the failure handler once.
class SettingsStore {
public:
    using FailureHandler = std::function<void(const QString& description)>;

    explicit SettingsStore(SettingsArea& area);

    // The stored text; the fallback only when the key is missing (an empty
    // stored text stays empty).
    QString Get(const QString& key, const QString& fallback) const;
    void Save(const QString& key, const QString& text);

    void setFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }
    bool writeFailed() const { return m_writeFailed; }

    bool replaceForbidden() const;
    void setReplaceForbidden(bool replace);
    bool skipSameContent() const;
    void setSkipSameContent(bool skip);

private:
    SettingsArea& m_area;
    FailureHandler m_onFailure;
    bool m_writeFailed = false;
};

} // namespace brassmoor
