#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace sorvane {

// Every window fits the screen it opens on: the room the desktop leaves once
// its panels are taken (QScreen::availableGeometry), its title bar included.
// Laptop screens of 1366 × 768 and 1280 × 720 are the most common, and on the
// slow computers this tool is for, the rule.

// Room kept for the window manager's frame until the window is shown and its
// frame known: a title bar above, a thin border elsewhere.
inline constexpr QMargins CADRE_PROBABLE{1, 38, 1, 1};

// `voulue` reduced to what fits in `disponible` with `cadre` round it; a window
// never gets smaller than `minimum` (its layout's own need), which the
// scrolling areas inside keep small.
QSize taille_dans(QSize voulue, const QRect& disponible, const QMargins& cadre, QSize minimum = {});

// Where the window's frame `cadre_fenetre` goes to lie wholly inside
// `disponible`, moved as little as it can be; one too large keeps its top left
// corner in view, where its title bar is.
QPoint position_dans(const QRect& cadre_fenetre, const QRect& disponible);

// The available geometry of the screen the window is on (or will open on: its
// parent's, else the primary screen); empty without a screen.
QRect place_disponible(const QWidget* fenetre);

// The frame round a window: the window manager's once it is shown and framed,
// CADRE_PROBABLE until then.
QMargins cadre_fenetre(const QWidget* fenetre);

// Sizes a window to `voulue` as far as its screen allows, and keeps it inside
// that screen each time it is shown: every window calls this instead of
// resize().
void ajuster_a_l_ecran(QWidget* fenetre, QSize voulue);

// Moves a shown window back inside its screen, its frame included.
void ramener_dans_l_ecran(QWidget* fenetre);

}  // namespace sorvane
