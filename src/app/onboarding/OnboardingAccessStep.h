#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QBoxLayout;

namespace corvane {

class OnboardingModel;
class RunText;

// Why the desktop's accessibility must be on, whether it is, and the button that turns it on. It follows
// the model's isAccessGranted, which the controller keeps current; the button is the only thing here that
// changes the desktop, and only on a click.
class OnboardingAccessStep : public QWidget {
    Q_OBJECT
public:
    static QString buttonTitle();

    OnboardingAccessStep(OnboardingModel& model, std::function<void()> onOpenSettings,
                         QWidget* parent = nullptr);
    RunText* status() const { return m_status; }
    QWidget* button() const { return m_button; }

private:
    void showGranted(bool granted);

    OnboardingModel& m_model;
    std::function<void()> m_onOpenSettings;
    RunText* m_status;
    QBoxLayout* m_row;
    QPointer<QWidget> m_trailing;
    QPointer<QWidget> m_button;
};

} // namespace corvane
