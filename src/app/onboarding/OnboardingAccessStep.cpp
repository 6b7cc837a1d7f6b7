/*
 * Builds the page that asks for the accessibility permission and keeps its card in step with the
 * model. The constructor lays out the fixed parts once, then calls showGranted(), which the
 * model's change signal calls again later. That method rewrites the status line and swaps the
 * widget at the end of the card between a button and a check mark. A click only runs the handler
 * passed in; the card changes when the model does.
 */
#include "onboarding/OnboardingAccessStep.h"

#include "access/AccessibilityPermission.h"
#include "design/CorvaneOnboardingPalette.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/PopIn.h"
#include "kit/onboarding/OnboardingModel.h"
#include "onboarding/OnboardingPieces.h"
#include "results/RunText.h"

namespace corvane {

QString OnboardingAccessStep::buttonTitle() {
    return QStringLiteral("Activer l'accessibilité du bureau");
}

OnboardingAccessStep::OnboardingAccessStep(OnboardingModel& model, std::function<void()> onOpenSettings,
                                           QWidget* parent)
    : QWidget(parent), m_model(model), m_onOpenSettings(std::move(onOpenSettings)) {
    auto* frame =
        new OnboardingStepLayout(OnboardingStep::access, QStringLiteral("Laisse Corvane lire ta sélection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The layout makes this widget the parent of the frame, which was created without one, and so
    // its owner.
    outer->addWidget(frame);

    auto* explanation =
        onboardingText(QStringLiteral("Pour corriger et remplacer le texte là où tu écris, Corvane a "
                                      "besoin de l'accessibilité de ton bureau."),
                       15, QFont::Normal, &CorvanePalette::textSecondary);
    explanation->setLineSpacing(5);
    explanation->setMaximumWidth(560);
    frame->add(explanation, 8);

    Card* card = onboardingCard(18, {20, 18, 20, 18}, 14, QBoxLayout::LeftToRight);
    m_row = card->stack();
    auto* icon =
        new SymbolTile(QStringLiteral("accessibility"), 20, QFont::DemiBold,
                       CorvaneOnboardingPalette::accessIcon, 44, 12, &CorvanePalette::accentTintFill);
    // Decoration only: the label beside it already names the card for a screen reader.
    hideFromAccessibility(icon);
    m_row->addWidget(icon);
    auto* texts = vbox(2);
    texts->addWidget(
        onboardingText(QStringLiteral("Accessibilité"), 15, QFont::DemiBold, &CorvanePalette::textPrimary));
    // Left empty here; showGranted() gives it its words and colour before the constructor ends.
    m_status = onboardingText({}, 13, QFont::DemiBold, &CorvanePalette::warningText);
    texts->addWidget(m_status);
    // Stretch 1 hands the spare width to the texts, which pushes the button or check mark to the
    // far end.
    m_row->addLayout(texts, 1);
    m_row->addSpacing(16);
    frame->add(card, 22);
    // Said while the switch is offered, and kept once it was turned on from here; not when it was on.
    m_note =
        onboardingText(AccessibilityPermission::restartNote(), 13, QFont::Normal, &CorvanePalette::textMuted);
    m_note->setMaximumWidth(560);
    frame->add(m_note, 10);
    // Once it has a parent: shown before, it would open as a window of its own and take the activation.
    m_note->setVisible(!model.isAccessGranted());

    auto* points = new QWidget;
    auto* pointsStack = vbox(12);
    points->setLayout(pointsStack);
    for (const char* point : {"Rien n'est lu sans ton raccourci ou ton clic droit.",
                              "Les champs de mot de passe sont toujours ignorés.",
                              "Ton historique s'efface quand tu veux, depuis les réglages."}) {
        auto* row = hbox(10);
        auto* mark = new SymbolView(QStringLiteral("checkmark"), 13, QFont::Bold,
                                    &CorvanePalette::highlightTerm, QSize(18, 18));
        hideFromAccessibility(mark);
        row->addWidget(mark);
        // The list holds plain char literals with accented letters, so they are decoded as UTF-8.
        row->addWidget(onboardingText(QString::fromUtf8(point), 14, QFont::Normal, &CorvanePalette::keyText),
                       1);
        pointsStack->addLayout(row);
    }
    frame->add(points, 22);

    // Must come after m_status and m_row are set, since it uses both.
    showGranted(model.isAccessGranted());
    // The state is read from the model at each signal, through a reference, so the model must
    // outlive this page.
    connect(&model, &OnboardingModel::isAccessGrantedChanged, this,
            [this] { showGranted(m_model.isAccessGranted()); });
}

void OnboardingAccessStep::showGranted(bool granted) {
    m_status->setPlain(granted ? QStringLiteral("Autorisé") : QStringLiteral("Pas encore autorisé"));
    m_status->setDefaultInk(granted ? &CorvanePalette::successText : &CorvanePalette::warningText);
    // Read before the delete below, which clears the QPointer. It is false only on the
    // constructor's call, so a permission that was already on shows its check mark without the
    // pop.
    const bool wasShown = m_trailing != nullptr;
    // Deleting the widget also takes it out of the row, so the row holds one trailing widget at a
    // time. On the first call the pointer is null and nothing happens.
    delete m_trailing.data();
    if (granted) {
        auto* check = new SymbolTile(QStringLiteral("checkmark"), 15, QFont::ExtraBold,
                                     &CorvanePalette::successText, 38, -1, &CorvanePalette::insertionFill);
        check->setAccessibleName(QStringLiteral("Autorisé"));
        m_trailing = check;
        if (wasShown)
            popIn(check, 0);
    } else {
        auto* button =
            new ShapeButton({&CorvanePalette::inkButtonFill, std::nullopt, 1, 12, {16, 0, 16, 0}, 38});
        auto* title = onboardingText(buttonTitle(), 13, QFont::Bold, &CorvanePalette::inkButtonText);
        title->setSingleLine(true);
        button->row()->addWidget(title, 0, Qt::AlignVCenter);
        button->adopt(title);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The visible title is a child widget, not the button's own text, so the name is given
        // explicitly.
        button->setAccessibleName(buttonTitle());
        button->setFixedHeight(38);
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (m_onOpenSettings)
                m_onOpenSettings();
        });
        m_trailing = button;
        // Not reset in the other branch: as a QPointer it turns null when the button is deleted,
        // so button() returns null once access is granted.
        m_button = button;
    }
    m_row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    adoptTheme(m_trailing);
}

} // namespace corvane
