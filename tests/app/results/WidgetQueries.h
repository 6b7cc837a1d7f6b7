/*
 * Reads what a widget tree shows, so that a test can check a body as a list of strings or fetch a
 * button by its accessible name. Each helper walks all descendants of the given root through
 * findChildren, so the root's own text or name is not included.
 */
#pragma once

#include "results/ChangeRow.h"
#include "results/RunText.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

namespace corvane::test {

// Every text a body shows: the texts of its styled views and the names of its other labelled parts.
inline QStringList shownTexts(const QWidget& root) {
    QStringList out;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (const auto* text = qobject_cast<const RunText*>(widget))
            out << text->text();
        else if (const auto* row = qobject_cast<const ChangeRow*>(widget)) {
            // A row without a caption still adds an empty string here, so its tile names start two
            // places after its change line.
            out << row->changeLine() << row->caption().value_or(QString());
            for (int i = 0; i < row->tileCount(); ++i)
                out << row->tile(i).name;
        } else if (!widget->accessibleName().isEmpty())
            out << widget->accessibleName();
    }
    return out;
}

inline QAbstractButton* buttonNamed(const QWidget& root, const QString& name) {
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->accessibleName() == name)
            return button;
    // With duplicate names the first button found wins; null means no match.
    return nullptr;
}

inline QStringList buttonNames(const QWidget& root) {
    QStringList out;
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        out << button->accessibleName();
    return out;
}

} // namespace corvane::test
