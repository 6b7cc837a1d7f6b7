// A window whose text field exists only on the accessibility bus, answering each method after a delay set
// on standard input ("delay GetText 3000", -1 for never; the effect of a write is applied at once, its answer
// delayed). Driven line by line like the other fields: "text <t>", "select <a> <b>", "focus", "get".
#include "QtCommandInput.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace {

// The focus signal is sent from this path. handleMessage() never looks at the path, so a call to
// another path gets the same answers.
const QString fieldPath = QStringLiteral("/org/corvane/field");
constexpr uint roleText = 61;
// Bit positions in the 64-bit state set that GetState answers, not values to send as they are.
constexpr uint stateEditable = 7, stateFocusable = 11, stateFocused = 12;

class Field : public QDBusVirtualObject {
public:
    QString text;
    // Offsets in QString's UTF-16 units, the end exclusive. Equal offsets mean no selection, and
    // selectionEnd doubles as the caret.
    int selectionStart = 0, selectionEnd = 0;
    // Milliseconds by method name alone, without its interface: a delay on "Get" slows both
    // CaretOffset and ToolkitName. A method not listed is answered at once.
    QHash<QString, int> delays;
    QDBusConnection bus{QString()};

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString method = message.member();
        const QVariantList in = message.arguments();
        QVariantList out;
        if (method == u"GetRole") {
            out = {roleText};
        } else if (method == u"GetState") {
            // The set travels as two 32-bit words, low word first: 128 + 2048 + 4096 gives {6272,
            // 0}.
            const quint64 states = 1ull << stateEditable | 1ull << stateFocusable | 1ull << stateFocused;
            out = {QVariant::fromValue(QList<uint>{uint(states), uint(states >> 32)})};
        } else if (method == u"GetInterfaces") {
            out = {QStringList{QStringLiteral("org.a11y.atspi.Accessible"),
                               QStringLiteral("org.a11y.atspi.Text"),
                               QStringLiteral("org.a11y.atspi.EditableText")}};
        } else if (method == u"GetText") {
            const int start = in.value(0).toInt(), end = in.value(1).toInt();
            // A negative end asks for the rest of the text. Otherwise the end becomes a length: 2
            // to 5 reads three units from 2.
            out = {text.mid(start, end < 0 ? -1 : end - start)};
        } else if (method == u"GetNSelections") {
            out = {selectionStart != selectionEnd ? 1 : 0};
        } else if (method == u"GetSelection") {
            out = {selectionStart, selectionEnd};
        } else if (method == u"SetSelection" || method == u"AddSelection") {
            // SetSelection carries a selection number before its two offsets, AddSelection does
            // not. The number is ignored because the field holds a single selection.
            selectionStart = in.value(method == u"SetSelection" ? 1 : 0).toInt();
            selectionEnd = in.value(method == u"SetSelection" ? 2 : 1).toInt();
            out = {true};
        } else if (method == u"DeleteText") {
            const int start = in.value(0).toInt(), end = in.value(1).toInt();
            text.remove(start, end - start);
            selectionStart = selectionEnd = start;
            out = {true};
        } else if (method == u"InsertText") {
            const int at = in.value(0).toInt();
            text.insert(at, in.value(1).toString());
            // The caret ends up behind the inserted text: three units inserted at 3 leave it at 6.
            selectionStart = selectionEnd = at + int(in.value(1).toString().size());
            out = {true};
        } else if (method == u"GetExtents" || method == u"GetRangeExtents" ||
                   method == u"GetCharacterExtents") {
            out = {10, 10, 100, 16};
        } else if (method == u"Get") {
            const QString name = in.value(1).toString();
            if (name == u"CaretOffset")
                out = {QVariant::fromValue(QDBusVariant(selectionEnd))};
            else if (name == u"ToolkitName")
                out = {QVariant::fromValue(QDBusVariant(QStringLiteral("corvane-peer")))};
            else
                return false;
        } else {
            // Returning false makes Qt answer with a D-Bus error, before any delay is looked up.
            return false;
        }
        // Built before the wait, so a delayed answer carries the state at the time of the call,
        // even if the text changes meanwhile.
        const QDBusMessage reply = message.createReply(out);
        const int delay = delays.value(method, 0);
        if (delay < 0)
            return true; // never answered
        if (delay == 0) {
            connection.send(reply);
            return true;
        }
        message.setDelayedReply(true);
        // The reply and the connection are captured by value because this call has returned when
        // the timer fires. The event loop stays free, so a later call can be answered first.
        QTimer::singleShot(delay, [connection, reply] { connection.send(reply); });
        return true;
    }
};

void say(const QString& line) {
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    // Output to a pipe is buffered in blocks: without the flush, a test waiting for this line
    // would not see it.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // Only the object below speaks for this window on the accessibility bus.
    qputenv("QT_ACCESSIBILITY", "0");
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    QGuiApplication app(argc, argv);
    QWindow window;
    window.resize(300, 100);
    window.show();
    window.requestActivate();

    // The accessibility bus is separate from the session bus, which is only asked for its address.
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    Field field;
    field.bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("peer"));
    if (!field.bus.isConnected() ||
        !field.bus.registerVirtualObject(QStringLiteral("/"), &field, QDBusConnection::SubPath)) {
        say(QStringLiteral("no bus"));
        return 1;
    }

    // The callback holds references to the field and the window, so it is declared after both and
    // destroyed before them.
    const auto input = onEachCommand([&](const QString& command, const QString& argument) {
        if (command == u"text") {
            field.text = argument;
        } else if (command == u"select") {
            // The argument is the text to select, not two offsets: "select café" in "Un café"
            // gives 3 to 7.
            field.selectionStart = int(field.text.indexOf(argument));
            field.selectionEnd = field.selectionStart + int(argument.size());
        } else if (command == u"delay") {
            // "GetText 3000" splits at the first space. A later delay for the same method replaces
            // the earlier one, and 0 removes the wait.
            field.delays.insert(argument.section(u' ', 0, 0), argument.section(u' ', 1).toInt());
        } else if (command == u"focus") {
            window.requestActivate();
            // Qt's own accessibility is off, so the focus change has to be announced by hand.
            QDBusMessage focused = QDBusMessage::createSignal(
                fieldPath, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
            focused.setArguments({QStringLiteral("focused"), 1, 0, QVariant::fromValue(QDBusVariant(0)),
                                  QVariant::fromValue(QVariantMap())});
            field.bus.send(focused);
        } else if (command == u"get") {
            say(QStringLiteral("text:") + field.text);
            // The text line is the whole answer to "get", with no "done" after it.
            return;
        }
        say(QStringLiteral("done"));
    });
    // Queued so that "ready" is printed only once the event loop runs and commands can be handled.
    QMetaObject::invokeMethod(
        &app, [] { say(QStringLiteral("ready")); }, Qt::QueuedConnection);
    return app.exec();
}
