#include "../ServiceHarness.h"
#include "../desktop/DesktopAccessibility.h"
#include "../desktop/FieldApp.h"
#include "access/AccessibilityPermission.h"
#include "access/AtspiTextElement.h"
#include "access/InertKeyboard.h"
#include "access/SystemClipboard.h"
#include "access/SystemFocusAccess.h"

#include <QGuiApplication>
#include <atspi/atspi-constants.h>

using namespace corvane;
using namespace corvane::testing;
using test::FieldApp;
using test::processUntil;

namespace {

struct Toolkit {
    const char* name;
    const char* program;
    AtspiToolkit toolkit;
};

// The first object of one application with the given role.
std::optional<AtspiObject> findByRole(AtspiBus& bus, qint32 processID, uint role) {
    return bus.search(processID, [role](const AtspiJob& job, const QString& service, const QString& path) {
        const QDBusMessage reply = AtspiBus::call(
            job, service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
        return !reply.arguments().isEmpty() && reply.arguments().first().toUInt() == role;
    });
}

// The focus port of a native Wayland application that the compositor never activates (weston has no
// seat): its element is pinned, the rest is the live port.
class PinnedFocus final : public SystemFocusAccess {
public:
    PinnedFocus(std::shared_ptr<AtspiBus> bus, qint32 processID, AtspiObject object)
        : SystemFocusAccess(bus, true), m_bus(std::move(bus)), m_processID(processID),
          m_object(std::move(object)) {}

    std::optional<FrontmostApp> frontmostApp() override {
        FrontmostApp app;
        app.processID = m_processID;
        return app;
    }
    std::shared_ptr<FocusedTextElement> focusedElement(const FrontmostApp&) override {
        return std::make_shared<AtspiTextElement>(m_bus, m_object, true);
    }

private:
    std::shared_ptr<AtspiBus> m_bus;
    qint32 m_processID;
    AtspiObject m_object;
};

class WaylandToolkit : public ::testing::TestWithParam<Toolkit> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::turnDesktopAccessibilityOn()); }

    void SetUp() override {
        app = std::make_unique<FieldApp>(QString::fromUtf8(GetParam().program), FieldApp::Display::wayland);
        ASSERT_TRUE(app->isReady());
        ASSERT_TRUE(processUntil([&] {
            return (field = findByRole(*bus, app->pid(), ATSPI_ROLE_TEXT)).has_value();
        })) << "the text field never appeared on the accessibility bus";
        password = findByRole(*bus, app->pid(), ATSPI_ROLE_PASSWORD_TEXT);
    }

    std::shared_ptr<AtspiSelectionService> serviceOn(const AtspiObject& object) {
        return std::make_shared<AtspiSelectionService>(
            std::make_shared<PinnedFocus>(bus, app->pid(), object),
            std::make_shared<SystemClipboard>(QGuiApplication::clipboard()),
            std::make_shared<InertKeyboard>());
    }

    std::shared_ptr<AtspiBus> bus = AtspiBus::shared();
    std::unique_ptr<FieldApp> app;
    std::optional<AtspiObject> field;
    std::optional<AtspiObject> password;
};

const QString sentence = QStringLiteral("Un café 😀 très noir. Deuxième phrase ici.");

} // namespace

TEST_P(WaylandToolkit, ReadsAndReplacesANativeSelectionInTheToolkitsOwnUnits) {
    EXPECT_EQ(field->toolkit, GetParam().toolkit);
    EXPECT_EQ(field->countsUtf16, GetParam().toolkit == AtspiToolkit::qt);
    auto service = serviceOn(*field);
    app->send(QStringLiteral("text ") + sentence);
    app->send(QStringLiteral("select café 😀"));

    AtspiTextElement element(bus, *field, true);
    EXPECT_EQ(element.selectedText(), QStringLiteral("café 😀"));
    EXPECT_EQ(element.selectedRange(), (TextRange{3, 7}));
    // Every toolkit gives the selection a rectangle, relative to its window: none of it goes on screen.
    const std::optional<QRectF> bounds = element.selectionBounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_GT(bounds->width(), 0);
    EXPECT_GT(bounds->height(), 0);
    EXPECT_TRUE(element.windowRelative());

    const CapturedSelection selection = value(outcome(service->capture(true, true)));
    EXPECT_EQ(selection.text, QStringLiteral("café 😀"));
    EXPECT_EQ(selection.anchor, std::nullopt);
    EXPECT_EQ(selection.isEditable, true);
    // "é" is two UTF-8 bytes and one UTF-16 unit, "😀" four bytes and two units: a length in the wrong
    // unit cuts the text or pads it.
    ASSERT_EQ(failure(service->replace(selection, QStringLiteral("thé 😀 é"))), std::nullopt);
    EXPECT_TRUE(processUntil([&] {
        return app->text() == QStringLiteral("Un thé 😀 é très noir. Deuxième phrase ici.");
    })) << qPrintable(app->text());
}

TEST_P(WaylandToolkit, CapturesTheSentenceUnderTheCaret) {
    auto service = serviceOn(*field);
    app->send(QStringLiteral("text ") + sentence);
    app->send(QStringLiteral("caret phrase"));
    const CapturedSelection selection = value(outcome(service->capture(true, true)));
    EXPECT_EQ(selection.text, QStringLiteral("Deuxième phrase ici."));
    EXPECT_TRUE(selection.isExpandedFromCaret);
}

TEST_P(WaylandToolkit, APasswordFieldIsNeverRead) {
    ASSERT_TRUE(password.has_value());
    AtspiTextElement element(bus, *password, true);
    EXPECT_TRUE(element.isSecure());
    EXPECT_EQ(element.value(), std::nullopt);
    EXPECT_EQ(errorKind(outcome(serviceOn(*password)->capture(true, false))),
              CorvaneError::Kind::secureField);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, WaylandToolkit,
                         ::testing::Values(Toolkit{"Gtk3", CORVANE_GTK_FIELD, AtspiToolkit::gtk3},
                                           Toolkit{"Gtk4", CORVANE_GTK4_VIEW, AtspiToolkit::gtk4},
                                           Toolkit{"Qt6", CORVANE_QT_FIELD, AtspiToolkit::qt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt reads the desktop's accessibility switch once, when it starts: an application started while it was
// off stays out of the accessibility tree even after it is turned on, and the capture reads nothing from
// it and types nothing into it.
TEST(WaylandQt, AnApplicationStartedWithAccessibilityOffStaysInvisibleAfterItIsTurnedOn) {
    test::turnDesktopAccessibilityOff();
    ASSERT_TRUE(processUntil([] { return !AccessibilityPermission::isGranted(); }));
    FieldApp app(QStringLiteral(CORVANE_QT_FIELD), FieldApp::Display::wayland,
                 FieldApp::Accessibility::desktopSwitch);
    ASSERT_TRUE(app.isReady());
    ASSERT_TRUE(test::turnDesktopAccessibilityOn());
    auto bus = AtspiBus::shared();
    // The GTK applications of the other tests joined as soon as it was on: this one never does.
    FieldApp witness(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland,
                     FieldApp::Accessibility::desktopSwitch);
    ASSERT_TRUE(processUntil([&] { return findByRole(*bus, witness.pid(), ATSPI_ROLE_TEXT).has_value(); }));
    EXPECT_EQ(findByRole(*bus, app.pid(), ATSPI_ROLE_TEXT), std::nullopt);
    EXPECT_EQ(findByRole(*bus, app.pid(), ATSPI_ROLE_FILLER), std::nullopt);
}
