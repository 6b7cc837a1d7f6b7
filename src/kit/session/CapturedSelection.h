#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

namespace corvane {

// One piece of text taken from the front application. Never changes after creation: a new capture is a
// new value with a new id, so two captures of the same text are different selections.
struct CapturedSelection {
    QUuid id;
    QString text;
    std::optional<QString> appName;
    // The application's identifier (its X11 WM_CLASS class); the excluded-applications list matches it.
    std::optional<QString> bundleID;
    // Where the selection stands on screen, in the global coordinates the accessibility layer reports
    // (origin at the top-left of the primary screen, y downwards); absent when the application gives none.
    std::optional<QRectF> anchor;
    bool isEditable = false;
    bool isExpandedFromCaret = false;

    // Texts and names compare under canonical equivalence; everything else as it is.
    bool operator==(const CapturedSelection& other) const;
};

// What lies under a screen point: the application that shows a selected text there.
struct SelectionPeek {
    std::optional<QString> appName;
    std::optional<QString> bundleID;

    bool operator==(const SelectionPeek&) const = default;
};

} // namespace corvane
