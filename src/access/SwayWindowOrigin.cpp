/*
 * Fetches sway's tree anew for each question, searches it depth first for the focused view, and
 * computes where that view's surface starts if it belongs to the process asked about.
 * originInTree() does this without a socket, so it also works on a tree obtained elsewhere.
 */
#include "access/SwayWindowOrigin.h"

#include "access/SwayIpc.h"

#include <QJsonArray>

namespace corvane {

namespace {

// Missing values read as 0, so an absent rectangle shifts nothing.
QPointF corner(const QJsonObject& rect) {
    return {rect.value(QStringLiteral("x")).toDouble(), rect.value(QStringLiteral("y")).toDouble()};
}

std::optional<QJsonObject> focusedView(const QJsonObject& node) {
    // A focused node without a pid, such as an empty workspace, is not a window, so the search
    // goes on into its children.
    if (node.value(QStringLiteral("focused")).toBool() && node.contains(QStringLiteral("pid")))
        return node;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            if (auto found = focusedView(child.toObject()))
                return found;
    return std::nullopt;
}

} // namespace

std::optional<QPointF> SwayWindowOrigin::originInTree(const QJsonObject& tree, qint32 processID) {
    const auto view = focusedView(tree);
    if (!view || view->value(QStringLiteral("pid")).toInt() != processID || processID == 0)
        return std::nullopt;
    // With rect at (100, 50), window_rect at (2, 30) and geometry at (10, 8), the surface starts
    // at (92, 72).
    return corner(view->value(QStringLiteral("rect")).toObject()) +
           corner(view->value(QStringLiteral("window_rect")).toObject()) -
           corner(view->value(QStringLiteral("geometry")).toObject());
}

std::optional<QPointF> SwayWindowOrigin::activeWindowOrigin(qint32 processID) {
    const auto tree = SwayIpc::request(m_socket, SwayIpc::Message::getTree, {});
    if (!tree)
        return std::nullopt;
    return originInTree(tree->object(), processID);
}

} // namespace corvane
