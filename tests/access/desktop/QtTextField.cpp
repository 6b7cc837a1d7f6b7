// A Qt window with a text field, a password field and a button, driven line by line on standard input so
// that a desktop test can set its text and selection. Answers "ready" once shown, and "text:<value>" to
// "get".
#include "QtCommandInput.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane-qt-field"));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setText(QStringLiteral("secret"));
    auto* button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(field);
    layout->addWidget(password);
    layout->addWidget(button);
    window.resize(500, 150);
    window.show();
    window.activateWindow();
    field->setFocus();

    // Counts the keys that reach the password field.
    struct KeyCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            presses += event->type() == QEvent::KeyPress;
            return false;
        }
    } keys;
    password->installEventFilter(&keys);

    auto say = [](const QString& line) {
        if (qEnvironmentVariableIsSet("CORVANE_FIELD_TRACE"))
            std::fprintf(stderr, "qt-field> %s\n", line.toUtf8().constData());
        std::fputs((line + u'\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    const auto input = onEachCommand([&](const QString& command, const QString& argument) {
        if (qEnvironmentVariableIsSet("CORVANE_FIELD_TRACE"))
            std::fprintf(stderr, "qt-field< %s %s\n", qUtf8Printable(command), qUtf8Printable(argument));
        if (command == u"text") {
            field->setText(argument);
        } else if (command == u"select") {
            field->setSelection(int(field->text().indexOf(argument)), int(argument.size()));
        } else if (command == u"maxlength") {
            // 0: no limit, as for the GTK fields.
            field->setMaxLength(argument.toInt() > 0 ? argument.toInt() : 32767);
        } else if (command == u"caret") {
            field->deselect();
            field->setCursorPosition(int(field->text().indexOf(argument)));
        } else if (command == u"focus") {
            window.activateWindow();
            QWidget* target = argument == u"password" ? password
                              : argument == u"button" ? static_cast<QWidget*>(button)
                                                      : field;
            // Move the focus away first, so that the focus change is announced even when it was there
            // already.
            (target == field ? static_cast<QWidget*>(password) : field)->setFocus();
            target->setFocus();
        } else if (command == u"get") {
            say(QStringLiteral("text:") + field->text());
            return;
        } else if (command == u"keys") {
            say(QStringLiteral("keys:%1").arg(keys.presses));
            return;
        }
        say(QStringLiteral("done"));
    });
    QMetaObject::invokeMethod(
        &app, [&] { say(QStringLiteral("ready")); }, Qt::QueuedConnection);
    return app.exec();
}
