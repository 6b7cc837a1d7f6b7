#pragma once

#include "design/RGBA.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <array>

class QPainter;

namespace corvane {

// The product's logo: two rows of five dots with a bar between them, on a 100-unit view box (y down).
// The mark is centred in its view box and symmetric about its horizontal centre line, so it reads the
// same with y up or down.
struct CorvaneMark {
    static constexpr double viewBox = 100;
    static constexpr double dotRadius = 5.6;
    // Upper row first, each row left to right.
    static constexpr std::array<QPointF, 10> dots{
        {{20, 27}, {35, 27}, {50, 27}, {65, 27}, {80, 27}, {20, 73}, {35, 73}, {50, 73}, {65, 73}, {80, 73}}};
    static constexpr QRectF bar{11, 47.1, 78, 5.8};
    static constexpr double barRadius = 2.9;       // half the bar's height: fully round ends
    static constexpr double tileShare = 4.0 / 7.0; // the mark's square as a share of the logo tile's side

    // The mark laid into a target rectangle: one unit is min(width, height) / 100 and the view box is
    // centred in the target (not stretched).
    struct Geometry {
        double scale = 0; // points per view-box unit
        QPointF origin;   // the view box's top-left corner
        std::array<QPointF, 10> dotCentres{};
        double dotRadius = 0;
        QRectF bar;
        double barRadius = 0;
    };
    static Geometry geometry(const QRectF& target);
    // Dots and bar as one path (bar with continuous corners), to fill in one colour.
    static QPainterPath path(const QRectF& target);
    // The status item's form: one unit is the icon's width / 100, laid from the icon's origin.
    static QPainterPath statusIconPath(const QSizeF& iconSize);

    static void paint(QPainter& painter, const QRectF& target, const RGBA& colour);
};

// The logo tile: the mark in CorvaneBrand::mark on a black rounded square with continuous corners
// (radius side × logoTileRadius / logoTile), with a 1-point border in tileStroke inside its edge, the mark's
// square tileShare of the side.
struct LogoTile {
    struct Geometry {
        QRectF tile;
        double cornerRadius = 0;
        QRectF markSquare;
    };
    // The tile is the square of side min(width, height) centred in the target.
    static Geometry geometry(const QRectF& target);
    static void paint(QPainter& painter, const QRectF& target);
};

} // namespace corvane
