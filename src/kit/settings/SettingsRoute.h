#pragma once

#include "kit/settings/SettingsSection.h"

#include <QObject>

namespace corvane {

// Which section the settings window shows. GUI thread; `sectionChanged` fires only on a real change.
class SettingsRoute : public QObject {
    Q_OBJECT

public:
    explicit SettingsRoute(QObject* parent = nullptr) : QObject(parent) {}

    SettingsSection section() const { return m_section; }
    void setSection(SettingsSection section) {
        if (section == m_section)
            return;
        m_section = section;
        Q_EMIT sectionChanged();
    }

Q_SIGNALS:
    void sectionChanged();

private:
    SettingsSection m_section = SettingsSection::general;
};

} // namespace corvane
