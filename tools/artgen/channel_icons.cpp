// The channel icons an operator gives a strip: instruments and sources, drawn white on transparent
// in a 100 × 100 design box (pages recolour them with the strip colour). Numbered files sort in the
// order of this table; "!blank.png" (number 0) sorts before all of them.
#include "draw.h"

#include <cmath>

namespace art {

namespace {

// Runs `draw` in a frame moved to `at`, turned by `deg` and scaled by `s`.
template <typename F>
void placed(QPainter& p, QPointF at, double deg, double s, F draw) {
    p.save();
    // The calls run in the reverse of the order in which they act on a point: it is scaled about
    // the origin first, then turned, then moved to `at`. So drawings centred on (0, 0) turn in
    // place, and a positive `deg` leans their top to the right because y points down.
    p.translate(at);
    p.rotate(deg);
    p.scale(s, s);
    draw();
    // Undoes the transform along with pen or brush changes made by `draw`, so frames nest and the
    // next shape starts from the caller's state.
    p.restore();
}

// A handheld stage microphone, upright, centred on the origin (about 100 units tall).
void mic(QPainter& p, QPointF at, double deg = 30, double s = 1.0) {
    placed(p, at, deg, s, [&] {
        fill(p, circle(QPointF(0, -28), 19));
        // Four lines, at y = -40, -33, -26 and -19: the next step gives -12, which is past the
        // limit.
        for (double y = -40; y <= -14; y += 7) carve_line(p, QPointF(-22, y), QPointF(22, y), 2.2);
        for (double x = -12; x <= 12; x += 8) carve_line(p, QPointF(x, -48), QPointF(x, -9), 2.2);
        // Filled after the grille is cut: the vertical cuts run down to y = -9, and this collar,
        // from -12 to -4, covers their lower ends.
        fill(p, rect(-17, -12, 34, 8, 2));
        QPainterPath handle = polygon({{-14, -2}, {14, -2}, {8, 44}, {-8, 44}});
        fill(p, handle);
        fill(p, circle(QPointF(0, 44), 8));
        carve_line(p, QPointF(-16, -3), QPointF(16, -3), 2);
    });
}

// Two or three arcs spreading from `c` around the direction `deg` (0 = right, counter-clockwise).
void waves(QPainter& p, QPointF c, double deg, int count, double r0, double gap, double width) {
    for (int i = 0; i < count; ++i) {
        const double r = r0 + i * gap;
        QPainterPath arc;
        // Moves to the start of the arc first, because arcTo would otherwise draw a line to it
        // from the path's current point. The 80 degree sweep is centred on `deg`: for 45 it runs
        // from 5 to 85.
        arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), deg - 40);
        arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), deg - 40, 80);
        // Each arc gets 50 less than the one inside it: 255, 205, 155. A count above six would
        // make the argument negative.
        stroke(p, arc, width, white(255 - 50 * i));
    }
}

void person(QPainter& p, QPointF head, double s, const QColor& c = WHITE) {
    fill(p, circle(head, 9 * s), c);
    QPainterPath body;
    // The corner radius is half the height, so this is a full pill from 12 to 38 units below the
    // head centre (times `s`). The clip ends at 32, which cuts off the rounded underside and
    // leaves shoulders with a flat base.
    body.addRoundedRect(QRectF(head.x() - 16 * s, head.y() + 12 * s, 32 * s, 26 * s), 13 * s, 13 * s);
    QPainterPath clip;
    clip.addRect(QRectF(head.x() - 20 * s, head.y() + 10 * s, 40 * s, 22 * s));
    fill(p, body.intersected(clip), c);
}

// Four-pointed sparkle.
QPainterPath sparkle(QPointF c, double r) {
    // The inner corners lie at (±k, ±k). A straight edge between two tips would pass through 0.5
    // r, so any factor below 0.5 pulls the sides inward; with r = 18, k is 5.04.
    const double k = r * 0.28;
    return polygon({{c.x(), c.y() - r},
                    {c.x() + k, c.y() - k},
                    {c.x() + r, c.y()},
                    {c.x() + k, c.y() + k},
                    {c.x(), c.y() + r},
                    {c.x() - k, c.y() + k},
                    {c.x() - r, c.y()},
                    {c.x() - k, c.y() - k}});
}

// A drum seen from the side and a little above: body, a head drawn as a lighter ellipse, hoops
// and tension rods carved out.
void drum(QPainter& p, double x, double y, double w, double h, bool rods = true) {
    // Half the height of the rim ellipse. The drum reaches `ry` beyond both `y` and `y + h`, so
    // callers must leave room: the snare (y 48, w 76, h 26) has ry = 12.16 and covers about 35.8
    // to 86.2.
    const double ry = w * 0.16;
    const double cx = x + w / 2;
    QPainterPath body = rect(x, y, w, h).united(ellipse(QPointF(cx, y + h), w / 2, ry));
    body = body.united(ellipse(QPointF(cx, y), w / 2, ry));
    fill(p, body);
    carve(p, ellipse(QPointF(cx, y), w / 2 - 1.5, ry - 1.5), 3);
    // The inset of 3.5 needs ry above 3.5, that is w above about 21.9. The 24-wide drums in
    // drum_kit come close, with a vertical radius of only 0.34 here.
    fill(p, ellipse(QPointF(cx, y), w / 2 - 3.5, ry - 3.5), white(150));
    // Bottom hoop line following the curve of the shell.
    QPainterPath hoop;
    // Qt counts angles counter-clockwise from the right, so starting at 180 and sweeping +180 goes
    // from the left through the bottom to the right: the front half of an ellipse centred 6 above
    // the lower rim.
    hoop.arcMoveTo(QRectF(x, y + h - 6 - ry, w, 2 * ry), 180);
    hoop.arcTo(QRectF(x, y + h - 6 - ry, w, 2 * ry), 180, 180);
    carve(p, hoop, 2.5);
    if (rods) {
        for (int i = 1; i <= 4; ++i) {
            const double t = i / 5.0;
            const double rx = x + w * t;
            // How far the front of the rim hangs below its centre line at this rod, from the
            // ellipse equation. For i = 1, t is 0.2 and dy is 0.8 ry; for i = 2 it is about 0.98
            // ry. Clamping at zero keeps rounding from handing sqrt a negative number.
            const double dy = ry * std::sqrt(std::max(0.0, 1 - std::pow(2 * t - 1, 2)));
            // Both ends shift by dy, so every rod has the same length, h - 13, and follows the
            // curve of the shell. A body 13 high or less leaves no rod, which is why the 14-high
            // drums in drum_kit turn them off.
            carve_line(p, QPointF(rx, y + dy + 5), QPointF(rx, y + h + dy - 8), 2.5);
        }
    }
}

void cymbal(QPainter& p, QPointF c, double rx, double tilt) {
    placed(p, c, tilt, 1, [&] {
        fill(p, ellipse(QPointF(0, 0), rx, rx * 0.16));
        // The raised centre sits above the plate in the tilted frame, so it leans with it. For rx
        // = 40 the plate is 40 by 6.4 and the centre 10.4 by 6.4 at y = -4.8; hihat repeats these
        // numbers.
        fill(p, ellipse(QPointF(0, -rx * 0.12), rx * 0.26, rx * 0.16));
        carve(p, ellipse(QPointF(0, 0), rx * 0.7, rx * 0.1), 1.6);
    });
}

void stand(QPainter& p, QPointF top, double bottom, double spread) {
    line(p, top, QPointF(top.x(), bottom - 10), 3.5);
    // The legs start 2 units above the lower end of the pole, so the strokes overlap and no gap
    // shows at the joint.
    line(p, QPointF(top.x(), bottom - 12), QPointF(top.x() - spread, bottom), 3);
    line(p, QPointF(top.x(), bottom - 12), QPointF(top.x() + spread, bottom), 3);
}

// Piano-style keys in (x, y, w, h): white keys white, black keys cut out so they show the dark
// background between them.
void keys(QPainter& p, double x, double y, double w, double h, int white_keys) {
    const double kw = w / white_keys;
    // Each key gives up 0.7 on both sides, which leaves a 1.4 gap between neighbours. Ten keys
    // across 84 units are spaced 8.4 apart and drawn 7 wide.
    for (int i = 0; i < white_keys; ++i) fill(p, rect(x + i * kw + 0.7, y, kw - 1.4, h, 1.2));
    // The pattern starts at C: entry i tells whether a black key sits between white key i and the
    // next, so E-F and B-C have none.
    static const bool has_black[7] = {true, true, false, true, true, true, false};
    // Stops one short of the last white key, since a black key is centred on the boundary to the
    // next one and would hang over the right edge. Ten white keys get seven black ones.
    for (int i = 0; i < white_keys - 1; ++i) {
        if (!has_black[i % 7]) continue;
        // Starts 1 above the white keys so that no sliver of white stays along their top edge.
        carve(p, rect(x + (i + 1) * kw - kw * 0.33, y - 1, kw * 0.66, h * 0.6));
    }
}

// --- the bespoke drawings ---

void clear_icon(QPainter& p) {
    stroke(p, circle(QPointF(50, 50), 34), 8);
    // The ends are 24 units from the centre on both axes, a distance of 33.9, so the bar meets the
    // middle of the ring's stroke at radius 34.
    line(p, QPointF(26, 74), QPointF(74, 26), 8);
}

void vocal(QPainter& p) {
    mic(p, QPointF(40, 54), 30, 0.82);
    mdi_glyph(p, "music-note", QRectF(64, 6, 30, 40));
}

void gendered(QPainter& p, const char* sign) {
    mic(p, QPointF(36, 56), 25, 0.8);
    mdi_glyph(p, sign, QRectF(60, 4, 36, 44));
}

void choir(QPainter& p) {
    mdi_glyph(p, "account-multiple", QRectF(2, 30, 70, 64));
    mdi_glyph(p, "music-note", QRectF(68, 4, 28, 40));
}

void host(QPainter& p) {
    person(p, QPointF(34, 30), 1.6);
    // The negative angle leans the microphone's head to the left, towards the person.
    mic(p, QPointF(76, 56), -20, 0.62);
}

void lectern(QPainter& p) {
    fill(p, polygon({{30, 52}, {70, 52}, {64, 94}, {36, 94}}));
    carve_line(p, QPointF(38, 64), QPointF(62, 64), 2.5);
    fill(p, polygon({{16, 40}, {84, 40}, {78, 52}, {22, 52}}));
    fill(p, rect(24, 92, 52, 5, 2));
    QPainterPath neck(QPointF(64, 42));
    neck.cubicTo(66, 26, 56, 18, 44, 18);
    stroke(p, neck, 3);
    placed(p, QPointF(40, 16), -70, 1, [&] { fill(p, rect(-4, -10, 8, 16, 3)); });
}

void wireless(QPainter& p) {
    mic(p, QPointF(38, 56), 30, 0.8);
    // After turning and scaling, the microphone's head is centred near (49, 37) with a radius of
    // about 15. The arcs' centre therefore lies on its upper right edge and the waves, at radii
    // 10, 20 and 30, leave from there.
    waves(p, QPointF(54, 22), 45, 3, 10, 10, 5);
}

void acoustic_guitar(QPainter& p) {
    // At full size the headstock, 70 units above the origin, would pass the top of the box once
    // turned: 50 - 70 cos 40 is about -3.6. At 0.9 the middle of its end lands near (90, 2).
    placed(p, QPointF(50, 50), 40, 0.9, [&] {
        QPainterPath body = circle(QPointF(0, 20), 24).united(circle(QPointF(0, -6), 18));
        // Fills the waist between the two circles, which would otherwise pinch in sharply where
        // they meet.
        body = body.united(rect(-16, -6, 32, 20));
        fill(p, body);
        carve(p, circle(QPointF(0, 4), 7.5));
        carve(p, rect(-10, 26, 20, 4, 1));
        // The neck comes after the sound hole is cut, because it ends at y = 0 and must cover the
        // hole's upper edge, which reaches -3.5.
        fill(p, rect(-4, -56, 8, 56));
        fill(p, rect(-6.5, -70, 13, 16, 3));
        for (int i = 0; i < 3; ++i) {
            carve(p, circle(QPointF(-3, -66 + i * 5), 1.2));
            carve(p, circle(QPointF(3, -66 + i * 5), 1.2));
        }
    });
}

void bass(QPainter& p) {
    placed(p, QPointF(50, 52), 40, 0.78, [&] {
        QPainterPath body = ellipse(QPointF(0, 28), 24, 20);
        body = body.united(ellipse(QPointF(-11, 6), 11, 18));
        body = body.united(ellipse(QPointF(12, 2), 8, 18));
        fill(p, body);
        carve(p, circle(QPointF(1, 0), 6));
        carve(p, rect(-9, 16, 18, 4, 1));
        carve(p, rect(-9, 27, 18, 4, 1));
        carve(p, rect(-7, 38, 14, 3));
        // Drawn after the round cut at (1, 0) and down to y = 4, so the neck covers the middle of
        // that cut and only its sides and lower edge stay open.
        fill(p, rect(-3.5, -70, 7, 74));
        fill(p, rect(-5, -84, 10, 16, 2));
        for (int i = 0; i < 2; ++i) {
            fill(p, circle(QPointF(-9, -80 + i * 7), 3));
            fill(p, circle(QPointF(9, -80 + i * 7), 3));
        }
    });
}

void grand_piano(QPainter& p) {
    // Side view with the lid propped open: the shape every audience recognises.
    fill(p, polygon({{8, 48}, {76, 14}, {82, 19}, {22, 50}}));
    // The lower edge of the lid is at about y = 29.3 where x = 62, so the prop ends right against
    // it. Moving the lid means moving this point too.
    line(p, QPointF(58, 50), QPointF(62, 30), 2.5);
    fill(p, rect(8, 50, 86, 16, 3));
    carve_line(p, QPointF(14, 57), QPointF(40, 57), 2);
    fill(p, rect(14, 64, 7, 28, 1));
    fill(p, rect(82, 64, 7, 28, 1));
    fill(p, polygon({{44, 66}, {52, 66}, {50, 86}, {46, 86}}));
    fill(p, rect(40, 86, 16, 4, 1));
}

void stage_keys(QPainter& p) {
    fill(p, rect(4, 24, 92, 40, 5), white(170));
    // The case is emptied here before the keys go in; without this the gaps between white keys
    // would show the case instead of the background.
    carve(p, rect(8, 34, 84, 26));
    keys(p, 8, 34, 84, 26, 10);
    line(p, QPointF(20, 64), QPointF(80, 96), 4);
    line(p, QPointF(80, 64), QPointF(20, 96), 4);
}

void synth(QPainter& p) {
    fill(p, rect(4, 16, 92, 64, 6), white(170));
    carve(p, rect(8, 48, 84, 28));
    keys(p, 8, 48, 84, 28, 10);
    for (int i = 0; i < 4; ++i) {
        carve(p, circle(QPointF(16 + i * 13, 31), 5));
        // The knob is smaller than the hole cut for it (3.2 against 5), which leaves a 1.8 wide
        // dark ring around it.
        fill(p, circle(QPointF(16 + i * 13, 31), 3.2));
        line(p, QPointF(16 + i * 13, 31), QPointF(16 + i * 13 + 2, 28), 1.4, white(0));
    }
    carve(p, rect(66, 24, 24, 14, 2));
    QPainterPath wave(QPointF(68, 31));
    // One full sine period over 20 units with amplitude 4, so it stays between y = 27 and 35
    // inside the 24 to 38 window. At x = 73, a quarter period in, y is 35, which is the lowest
    // point on screen.
    for (double x = 68; x <= 88; x += 1) wave.lineTo(x, 31 + 4 * std::sin((x - 68) / 20 * 2 * M_PI));
    stroke(p, wave, 1.6);
}

void organ(QPainter& p) {
    const double heights[] = {40, 52, 64, 76, 64, 52, 40};
    for (int i = 0; i < 7; ++i) {
        const double x = 10 + i * 11.6;
        // Pipes are measured up from the base at y = 82, so they all stand on it whatever their
        // height; the tallest, 76, starts at y = 6. The mouths below use fixed y values and so
        // line up across the row.
        const double top = 82 - heights[i];
        fill(p, rect(x, top, 9, heights[i], 2));
        carve(p, polygon({{x + 1.5, 74}, {x + 7.5, 74}, {x + 4.5, 68}}));
        fill(p, ellipse(QPointF(x + 4.5, top), 4.5, 1.8));
    }
    fill(p, rect(6, 82, 88, 12, 2));
}

void kick(QPainter& p) {
    fill(p, circle(QPointF(50, 46), 38));
    carve(p, circle(QPointF(50, 46), 31), 3);
    for (int i = 0; i < 10; ++i) {
        // Ten marks, 36 degrees apart. Each cut runs out to radius 38.5, just past the rim at 38,
        // so no thin white edge is left at its outer end.
        const double a = i * M_PI / 5;
        carve_line(p, QPointF(50 + 33 * std::cos(a), 46 + 33 * std::sin(a)),
                   QPointF(50 + 38.5 * std::cos(a), 46 + 38.5 * std::sin(a)), 2.4);
    }
    carve(p, circle(QPointF(62, 60), 7));
    line(p, QPointF(20, 72), QPointF(8, 94), 4);
    line(p, QPointF(80, 72), QPointF(92, 94), 4);
    fill(p, rect(42, 86, 16, 8, 2));
}

void snare(QPainter& p) {
    drum(p, 12, 48, 76, 26);
    // The sticks mirror each other about x = 50 and cross at y = 34.7, just above the drum's top
    // edge at 35.8.
    line(p, QPointF(18, 10), QPointF(62, 44), 4);
    line(p, QPointF(82, 10), QPointF(38, 44), 4);
    fill(p, circle(QPointF(62, 44), 3.2));
    fill(p, circle(QPointF(38, 44), 3.2));
}

void tom(QPainter& p) {
    drum(p, 20, 26, 60, 40);
    line(p, QPointF(50, 80), QPointF(50, 96), 5);
    line(p, QPointF(36, 96), QPointF(64, 96), 4);
}

void floor_tom(QPainter& p) {
    drum(p, 20, 16, 60, 56);
    line(p, QPointF(22, 50), QPointF(10, 96), 4);
    line(p, QPointF(78, 50), QPointF(90, 96), 4);
    // With a width of 60 the shell's lower curve ends at 72 + 9.6 = 81.6, so the middle leg begins
    // right beneath it.
    line(p, QPointF(50, 82), QPointF(50, 96), 4);
}

void hihat(QPainter& p) {
    // The stand goes first so that the cymbals cover the top of its pole.
    stand(p, QPointF(50, 22), 96, 20);
    cymbal(p, QPointF(50, 26), 40, 0);
    // The lower cymbal is the upper one turned upside down. It repeats the shapes cymbal() draws
    // for rx = 40 but leaves out the groove.
    placed(p, QPointF(50, 38), 180, 1, [&] {
        fill(p, ellipse(QPointF(0, 0), 40, 6.4));
        fill(p, ellipse(QPointF(0, -4.8), 10.4, 6.4));
    });
    // The upper cymbal ends at y = 32.4 and the lower begins at 31.6, so they overlap by 0.8. This
    // cut, from 30.75 to 33.25, separates them and has to come after both.
    carve_line(p, QPointF(8, 32), QPointF(92, 32), 2.5);
}

void overhead(QPainter& p) {
    stand(p, QPointF(40, 54), 96, 18);
    cymbal(p, QPointF(40, 52), 36, -10);
    // A small-diaphragm condenser above it, pointing down at the cymbal.
    placed(p, QPointF(70, 22), 40, 1, [&] {
        // Turned by 40 degrees, the lower end swings to the left: the tip at (0, 18) lands near
        // (58, 36), aimed at the cymbal centred on (40, 52).
        fill(p, rect(-5, -16, 10, 32, 3));
        fill(p, rect(-6.5, 12, 13, 6, 1));
    });
    line(p, QPointF(76, 14), QPointF(94, 6), 3);
}

void drum_kit(QPainter& p) {
    cymbal(p, QPointF(16, 24), 16, -12);
    line(p, QPointF(16, 26), QPointF(16, 90), 2.5);
    cymbal(p, QPointF(84, 20), 16, 10);
    line(p, QPointF(84, 22), QPointF(84, 90), 2.5);
    fill(p, circle(QPointF(50, 66), 26));
    carve(p, circle(QPointF(50, 66), 21), 2.5);
    carve(p, circle(QPointF(58, 74), 4.5));
    // Clears a border around the toms where they overlap the bass drum and cymbals. It must come
    // before the toms are drawn: the stroke is 7 wide and reaches in to x = 25.5, past the left
    // tom's edge at 24.
    carve(p, QPainterPath(rect(22, 22, 56, 24)), 7);
    drum(p, 24, 26, 24, 14, false);
    drum(p, 52, 26, 24, 14, false);
    line(p, QPointF(28, 86), QPointF(20, 96), 3);
    line(p, QPointF(72, 86), QPointF(80, 96), 3);
}

void congas(QPainter& p) {
    auto conga = [&](double cx, double top, double w) {
        QPainterPath body(QPointF(cx - w / 2, top));
        // The control points pull the side out to 0.85 w, but the curve itself only reaches about
        // 0.7 w from the centre: 21 units for w = 30. The base narrows to 0.35 w on each side.
        body.cubicTo(cx - w * 0.85, top + 30, cx - w * 0.7, 70, cx - w * 0.35, 94);
        body.lineTo(cx + w * 0.35, 94);
        body.cubicTo(cx + w * 0.7, 70, cx + w * 0.85, top + 30, cx + w / 2, top);
        body.closeSubpath();
        body = body.united(ellipse(QPointF(cx, top), w / 2, 5));
        fill(p, body);
        carve(p, ellipse(QPointF(cx, top), w / 2 - 1.5, 3.5), 2.5);
        fill(p, ellipse(QPointF(cx, top), w / 2 - 3.5, 2.2), white(150));
        carve_line(p, QPointF(cx - w * 0.55, top + 9), QPointF(cx + w * 0.55, top + 9), 2);
    };
    conga(34, 14, 30);
    // The first drum reaches x = 55 and the second begins near 48, so the second one's place is
    // erased first. The ellipse clears the space around its head and the rectangle below clears
    // from x = 46, leaving a gap of about 2 between the two bodies.
    carve(p, ellipse(QPointF(66, 26), 20, 6));
    carve(p, rect(46, 26, 40, 70));
    conga(68, 26, 28);
}

void trumpet(QPainter& p) {
    QPainterPath bell(QPointF(58, 42));
    bell.cubicTo(74, 41, 86, 34, 94, 24);
    bell.lineTo(94, 64);
    bell.cubicTo(86, 54, 74, 48, 58, 48);
    bell.closeSubpath();
    fill(p, bell);
    line(p, QPointF(12, 45), QPointF(60, 45), 5);
    fill(p, polygon({{4, 40}, {8, 42}, {8, 48}, {4, 50}}));
    for (int i = 0; i < 3; ++i) {
        const double x = 30 + i * 9;
        fill(p, rect(x, 32, 6, 30, 1.5));
        // The caps end at y = 31 and the valves begin at 32, so a thin gap keeps them apart; they
        // are also 1 unit wider on each side.
        fill(p, rect(x - 1, 26, 8, 5, 1.5));
    }
    stroke(p, rect(24, 56, 44, 16, 8), 4.5);
}

void trombone(QPainter& p) {
    // Player on the right: bell and slide both point left; the tuning bend sits at the top right.
    QPainterPath bell(QPointF(42, 32));
    bell.cubicTo(28, 32, 16, 26, 6, 14);
    bell.lineTo(6, 54);
    bell.cubicTo(16, 42, 28, 37, 42, 37);
    bell.closeSubpath();
    fill(p, bell);
    QPainterPath upper(QPointF(40, 34.5));
    upper.lineTo(80, 34.5);
    // Each arc must start where the previous line ended, or Qt joins them with an extra line. This
    // one begins at (80, 34.5), the top of its circle, and the negative sweep takes it clockwise
    // round the right side to (80, 48.5).
    upper.arcTo(QRectF(73, 34.5, 14, 14), 90, -180);
    upper.lineTo(62, 48.5);
    upper.lineTo(62, 62);
    upper.lineTo(14, 62);
    // The opposite bend: from the top at (14, 62) counter-clockwise round the left side to (14,
    // 74), where the lower slide tube starts.
    upper.arcTo(QRectF(8, 62, 12, 12), 90, 180);
    upper.lineTo(86, 74);
    stroke(p, upper, 4.5);
    fill(p, polygon({{84, 70}, {94, 68}, {94, 80}, {84, 78}}));
    line(p, QPointF(48, 36), QPointF(48, 74), 3);
    line(p, QPointF(30, 62), QPointF(30, 74), 3);
}

void french_horn(QPainter& p) {
    stroke(p, circle(QPointF(42, 44), 28), 6);
    stroke(p, circle(QPointF(42, 44), 18), 3.5, white(200));
    // The three circles sit on top of the outer ring, whose highest point is 44 - 28 = 16.
    for (int i = 0; i < 3; ++i) fill(p, circle(QPointF(33 + i * 9, 16), 5));
    placed(p, QPointF(58, 64), 42, 1.25, [&] {
        QPainterPath bell(QPointF(0, -4));
        bell.cubicTo(14, -4, 22, -8, 30, -20);
        bell.lineTo(30, 20);
        bell.cubicTo(22, 8, 14, 4, 0, 4);
        bell.closeSubpath();
        fill(p, bell);
    });
    line(p, QPointF(20, 24), QPointF(12, 16), 4);
    fill(p, circle(QPointF(11, 15), 4));
}

// The bowed-string family share one body: two bouts, the waist cut out, f-holes, bridge, neck
// and scroll; the cello stands on its end pin.
void bowed(QPainter& p, QPointF at, double deg, double s, bool end_pin) {
    placed(p, at, deg, s, [&] {
        // The shapes below are written in design box coordinates, and this makes (50, 52) the
        // point that is turned, scaled and placed at `at`. The cello, placed at (50, 52) with no
        // turn and scale 1, uses them unchanged.
        p.translate(-50, -52);
        QPainterPath body = ellipse(QPointF(50, 46), 17, 15).united(ellipse(QPointF(50, 71), 21, 18));
        body = body.united(rect(38, 46, 24, 24));
        fill(p, body);
        carve(p, circle(QPointF(29, 58), 6));
        carve(p, circle(QPointF(71, 58), 6));
        for (int side : {-1, 1}) {
            // `side` mirrors the curve about x = 50. The control points go 3 out and then 3 in
            // from the straight line, which gives the S shape.
            QPainterPath f(QPointF(50 + side * 11, 55));
            f.cubicTo(50 + side * 14, 61, 50 + side * 8, 67, 50 + side * 11, 75);
            carve(p, f, 2);
        }
        carve(p, rect(45.5, 64, 9, 2.5));
        fill(p, rect(47.5, 6, 5, 36));
        fill(p, circle(QPointF(50, 7), 5));
        line(p, QPointF(44, 14), QPointF(56, 14), 2.5);
        line(p, QPointF(44, 20), QPointF(56, 20), 2.5);
        if (end_pin) line(p, QPointF(50, 88), QPointF(50, 98), 2.5);
    });
}

void violin(QPainter& p) {
    bowed(p, QPointF(50, 50), 35, 0.92, false);
}

void cello(QPainter& p) {
    bowed(p, QPointF(50, 52), 0, 1.0, true);
}

void strings(QPainter& p) {
    bowed(p, QPointF(44, 52), -12, 0.9, false);
    // Cuts a wide path through the instrument before the bow is drawn in it. With widths of 8 and
    // 2.5, a gap of 2.75 stays on each side, so the bow remains visible across the white body.
    carve_line(p, QPointF(14, 90), QPointF(92, 14), 8);
    line(p, QPointF(14, 90), QPointF(92, 14), 2.5);
    fill(p, rect(10, 84, 8, 10, 2));
}

void flute(QPainter& p) {
    // The negative angle drops the left end, so the larger oval hole lies at the lower left. The
    // 96-long tube spans about x = 11 to 89 once turned.
    placed(p, QPointF(50, 50), -35, 1, [&] {
        fill(p, rect(-48, -5, 96, 10, 5));
        carve(p, ellipse(QPointF(-36, 0), 3.2, 2.2));
        for (int i = 0; i < 6; ++i) carve(p, circle(QPointF(-12 + i * 8, 0), 2.4));
        carve(p, circle(QPointF(40, 0), 2.4));
        line(p, QPointF(-16, 8), QPointF(44, 8), 1.6, white(170));
    });
}

void dj(QPainter& p) {
    stroke(p, rect(6, 12, 88, 76, 8), 5);
    fill(p, circle(QPointF(42, 50), 28));
    carve(p, circle(QPointF(42, 50), 21), 1.6);
    carve(p, circle(QPointF(42, 50), 14), 1.6);
    carve(p, circle(QPointF(42, 50), 6));
    fill(p, circle(QPointF(42, 50), 2));
    fill(p, circle(QPointF(80, 24), 5));
    QPainterPath arm(QPointF(80, 24));
    arm.lineTo(80, 56);
    arm.lineTo(62, 68);
    // The same path is cut wide and then stroked narrow, leaving 2.25 clear on each side where the
    // arm lies over the record. Its end is 26.9 from the record's centre, just inside the edge at
    // 28.
    carve(p, arm, 8);
    stroke(p, arm, 3.5);
    fill(p, rect(78, 64, 6, 18, 2));
}

void reverb(QPainter& p) {
    line(p, QPointF(6, 90), QPointF(94, 90), 3);
    fill(p, rect(10, 12, 6, 78, 2));
    int k = 0;
    for (double x = 22; x < 92; x += 4.2, ++k) {
        // A fixed scramble instead of a random number, so every run draws the same bars. Since 37
        // % 11 is 4, the numerators go 0, 4, 8, 1, 5, 9 and so on.
        const double jitter = (k * 37 % 11) / 11.0;
        // An exponential decay, scaled by 0.75 to just under 1 by the jitter, plus 2 so that the
        // last bars stay visible. The first bars are about 48.5, 45.8 and 42.7 high.
        const double h = 62 * std::exp(-(x - 22) / 24) * (0.75 + 0.25 * jitter) + 2;
        fill(p, rect(x, 90 - h, 2.6, h, 1));
    }
}

void delay_icon(QPainter& p) {
    line(p, QPointF(6, 90), QPointF(94, 90), 3);
    const double h[] = {76, 54, 36, 22};
    // Bars 23 apart that stand on the line at y = 90, each lower and fainter than the one before:
    // 255, 220, 185, 150.
    for (int i = 0; i < 4; ++i) fill(p, rect(10 + i * 23, 90 - h[i], 9, h[i], 3), white(255 - i * 35));
}

void fx(QPainter& p) {
    line(p, QPointF(14, 88), QPointF(58, 44), 9);
    line(p, QPointF(58, 44), QPointF(66, 36), 9, white(150));
    fill(p, sparkle(QPointF(74, 26), 18));
    fill(p, sparkle(QPointF(40, 18), 9));
    fill(p, sparkle(QPointF(86, 60), 9));
}

void line_array(QPainter& p) {
    line(p, QPointF(26, 6), QPointF(74, 6), 4);
    line(p, QPointF(50, 6), QPointF(50, 14), 3);
    QPointF pivot(50, 14);
    double angle = 0;
    for (int i = 0; i < 6; ++i) {
        placed(p, pivot, angle, 1, [&] {
            fill(p, rect(-24, 0, 48, 11, 2));
            carve_line(p, QPointF(-18, 5.5), QPointF(18, 5.5), 2);
        });
        const double a = angle * M_PI / 180;
        // Moves the pivot 13 units along the box's own downward axis, which is (-sin a, cos a) for
        // a clockwise turn. Boxes are 11 high, so 2 units stay open between them. This must use
        // the current angle, before it grows for the next box.
        pivot += QPointF(-std::sin(a) * 13, std::cos(a) * 13);
        // The step itself grows, which gives the hanging row its curve: the boxes sit at 0, 3,
        // 9.5, 19.5, 33 and 50 degrees.
        angle += 3 + i * 3.5;
    }
}

void wedge(QPainter& p) {
    // A floor monitor seen from the stage: the sloped front with its woofer and horn, the side
    // panel running back.
    fill(p, polygon({{70, 40}, {94, 56}, {94, 88}, {78, 88}}), white(130));
    // Shares the edge from (70, 40) to (78, 88) with the side panel, so any change to one outline
    // has to be made in both.
    fill(p, polygon({{16, 40}, {70, 40}, {78, 88}, {6, 88}}));
    carve(p, ellipse(QPointF(42, 70), 19, 13), 3.5);
    carve(p, ellipse(QPointF(42, 70), 7, 5));
    carve(p, polygon({{30, 46}, {54, 46}, {51, 56}, {33, 56}}));
    fill(p, rect(38, 49, 8, 4, 1));
}

void in_ear(QPainter& p) {
    // An ear seen from the side with an in-ear monitor seated in it and its cable running down.
    QPainterPath helix(QPointF(30, 30));
    helix.cubicTo(32, 6, 74, 2, 78, 34);
    helix.cubicTo(80, 52, 62, 58, 60, 72);
    helix.cubicTo(58, 88, 40, 94, 34, 82);
    stroke(p, helix, 8);
    QPainterPath anti(QPointF(44, 26));
    anti.cubicTo(56, 18, 66, 28, 62, 40);
    stroke(p, anti, 4, white(170));
    fill(p, circle(QPointF(46, 50), 11));
    carve(p, circle(QPointF(46, 50), 5));
    QPainterPath cable(QPointF(40, 60));
    // The cable starts just outside the earpiece's radius of 11, and half its stroke width of 4
    // closes the gap.
    cable.cubicTo(30, 72, 20, 80, 16, 96);
    stroke(p, cable, 4);
}

void subwoofer(QPainter& p) {
    fill(p, rect(12, 6, 76, 88, 6));
    carve(p, circle(QPointF(50, 42), 28), 4);
    carve(p, circle(QPointF(50, 42), 19), 2);
    carve(p, circle(QPointF(50, 42), 8));
    carve(p, rect(26, 78, 48, 7, 3.5));
}

void audience(QPainter& p) {
    // The back row goes first, at x = 20, 50 and 80; the front heads at 35 and 65 fall between
    // them.
    for (int i = 0; i < 3; ++i) person(p, QPointF(20 + i * 30, 24), 1.05, white(150));
    for (int i = 0; i < 2; ++i) {
        const QPointF head(35 + i * 30, 52);
        // Each front figure first erases a slightly larger shape, so an outline separates it from
        // whatever is behind: radius 12 against a head of 10.35. The second figure's cut also
        // trims the shoulder of the first, so the right one stands in front.
        carve(p, circle(head, 12));
        carve(p, rect(head.x() - 19, head.y() + 9, 38, 34, 14));
        person(p, head, 1.15);
    }
    line(p, QPointF(10, 70), QPointF(4, 52), 4);
    line(p, QPointF(90, 70), QPointF(96, 52), 4);
}

void backing(QPainter& p) {
    mic(p, QPointF(32, 54), -18, 0.74);
    mic(p, QPointF(68, 54), 18, 0.74);
}

void metronome(QPainter& p) {
    fill(p, polygon({{26, 90}, {74, 90}, {58, 8}, {42, 8}}));
    // Hollows out the body before the pendulum is drawn, which leaves a frame with the pendulum
    // showing inside it.
    carve(p, polygon({{36, 76}, {64, 76}, {54, 18}, {46, 18}}));
    line(p, QPointF(50, 74), QPointF(64, 20), 3.5);
    // Centred on (59, 38), where the pendulum passes: at y = 38 the line is at x = 59.3.
    fill(p, rect(54, 34, 10, 8, 2));
    fill(p, rect(22, 88, 56, 7, 2));
}

void jack(QPainter& p) {
    placed(p, QPointF(50, 50), -30, 1, [&] {
        line(p, QPointF(-50, 0), QPointF(-32, 0), 8);
        fill(p, rect(-34, -12, 34, 24, 5));
        for (double x = -26; x <= -8; x += 6) carve_line(p, QPointF(x, -12), QPointF(x, 12), 2);
        fill(p, rect(0, -8, 6, 16, 1));
        fill(p, rect(6, -5, 24, 10));
        // This cut and the one at x = 39 divide the shaft into three separate contacts.
        carve_line(p, QPointF(30, -6), QPointF(30, 6), 2.5);
        fill(p, rect(31, -4.5, 8, 9));
        carve_line(p, QPointF(39, -6), QPointF(39, 6), 2.5);
        fill(p, polygon({{40, -4.5}, {45, -2}, {45, 2}, {40, 4.5}}));
    });
}

void xlr(QPainter& p) {
    fill(p, circle(QPointF(50, 54), 38));
    carve(p, circle(QPointF(50, 54), 30), 3);
    carve(p, circle(QPointF(36, 46), 6));
    carve(p, circle(QPointF(64, 46), 6));
    carve(p, circle(QPointF(50, 68), 6));
    carve(p, rect(44, 14, 12, 8, 2));
    fill(p, rect(45, 6, 10, 10, 2));
}

std::function<void(QPainter&)> glyph_of(const char* name, double margin = 8) {
    // The function object keeps a copy of the pointer, not of the text, so `name` must outlive it.
    // The calls in the table below pass string literals, which last for the whole run.
    return [name, margin](QPainter& p) { mdi_glyph(p, name, full_box(margin)); };
}

} // namespace

// Entry 0 has null names and draws nothing, so code that reads the names must allow for null
// there. Drawings that take more than a painter are wrapped in a lambda to fit the table's
// one-argument form.
std::vector<ChannelIcon> channel_icons() {
    return {
        {0, nullptr, nullptr, [](QPainter&) {}},
        {1, "消除", "Clear", clear_icon},
        {2, "人声", "Vocal", vocal},
        {3, "男声", "Male", [](QPainter& p) { gendered(p, "gender-male"); }},
        {4, "女声", "Female", [](QPainter& p) { gendered(p, "gender-female"); }},
        {5, "合唱", "Choir", choir},
        {6, "主持", "Host", host},
        {7, "讲台", "Lectern", lectern},
        {8, "无线话筒", "Wireless", wireless},
        {9, "头戴话筒", "Headset", glyph_of("headset")},
        {10, "电吉他", "E-Guitar", glyph_of("guitar-electric", 6)},
        {11, "木吉他", "Acoustic", acoustic_guitar},
        {12, "贝斯", "Bass", bass},
        {13, "钢琴", "Piano", grand_piano},
        {14, "键盘", "Keys", stage_keys},
        {15, "管风琴", "Organ", organ},
        {16, "合成器", "Synth", synth},
        {17, "底鼓", "Kick", kick},
        {18, "军鼓", "Snare", snare},
        {19, "嗵鼓", "Tom", tom},
        {20, "落地嗵", "Floor-Tom", floor_tom},
        {21, "踩镲", "Hi-Hat", hihat},
        {22, "顶部话筒", "Overhead", overhead},
        {23, "话筒", "Mic", [](QPainter& p) { mic(p, QPointF(50, 52), 30, 0.95); }},
        {24, "架子鼓", "Drums", drum_kit},
        {25, "打击乐", "Percussion", congas},
        {26, "小号", "Trumpet", trumpet},
        {27, "长号", "Trombone", trombone},
        {28, "萨克斯", "Sax", glyph_of("saxophone", 6)},
        {29, "铜管", "Brass", french_horn},
        {30, "小提琴", "Violin", violin},
        {31, "大提琴", "Cello", cello},
        {32, "弦乐", "Strings", strings},
        {33, "长笛", "Flute", flute},
        {34, "打碟", "DJ", dj},
        {35, "回放", "Playback", glyph_of("play-circle")},
        {36, "电脑", "Laptop", glyph_of("laptop")},
        {37, "手机", "Phone", glyph_of("cellphone", 10)},
        {38, "光盘", "CD", glyph_of("album")},
        {39, "蓝牙", "Bluetooth", glyph_of("bluetooth-audio")},
        {40, "优盘", "USB", glyph_of("usb")},
        {41, "视频", "Video", glyph_of("film")},
        {42, "收音机", "Radio", glyph_of("radio")},
        {43, "混响", "Reverb", reverb},
        {44, "延时", "Delay", delay_icon},
        {45, "效果", "FX", fx},
        {46, "音箱", "Speaker", glyph_of("speaker", 6)},
        {47, "主扩", "PA", line_array},
        {48, "返听", "Monitor", wedge},
        {49, "耳返", "In-Ear", in_ear},
        {50, "耳机", "Headphones", glyph_of("headphones")},
        {51, "低音炮", "Subwoofer", subwoofer},
        {52, "录音", "Record", glyph_of("record-rec", 4)},
        {53, "对讲", "Talkback", glyph_of("bullhorn")},
        {54, "功放", "Amplifier", glyph_of("amplifier")},
        {55, "观众", "Audience", audience},
        {56, "和声", "Backing", backing},
        {57, "音乐", "Music", glyph_of("music-note")},
        {58, "节拍器", "Click", metronome},
        {59, "线路", "Line-In", jack},
        {60, "备用", "Spare", xlr},
    };
}

} // namespace art
