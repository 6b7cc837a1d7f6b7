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
// changes the desktop, and only on a click. While it offers the switch it says that Qt applications already
// open must be started again.
class OnboardingAccessStep : public QWidget {
    Q_OBJECT
public:
    static QString buttonTitle();

    OnboardingAccessStep(OnboardingModel& model, std::function<void()> onOpenSettings,
                         QWidget* parent = nullptr);
    RunText* status() const { return m_status; }
    QWidget* button() const { return m_button; }
    // That Qt applications already open must be started again to be read.
    RunText* note() const { return m_note; }

private:
    void showGranted(bool granted);

    OnboardingModel& m_model;
    std::function<void()> m_onOpenSettings;
    RunText* m_status;
    RunText* m_note;
    QBoxLayout* m_row;
    QPointer<QWidget> m_trailing;
    QPointer<QWidget> m_button;
};

} // namespace corvane
