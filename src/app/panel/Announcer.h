#pragma once

#include <QString>

class QWidget;

namespace corvane {

// Says a short text to the user's screen reader.
class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void announce(const QString& text) = 0;
};

// Publishes the text as the name of a status element of the panel and raises the accessibility
// name-change event, which screen readers read out. GUI thread.
class AccessibleAnnouncer : public Announcer {
public:
    // The status element is made inside `host` (the panel's window), invisible and a zero size.
    explicit AccessibleAnnouncer(QWidget* host);
    void announce(const QString& text) override;
    QString lastText() const;

private:
    QWidget* m_status;
};

} // namespace corvane
