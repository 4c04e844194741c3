#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace sorvane {

// The mascot: the application's logo, fixed, over a halo whose colour gives the
// verdict at a glance. States: "repos", "analyse", "serein", "vigilance",
// "probleme".

// The halo's colour of a state; the grey of "repos" for an unknown one.
QColor couleur_halo(const QString& etat);

// "probleme" when there is a problem, else "vigilance" when there is something
// to watch, else "serein".
QString etat_mascotte(int nb_problemes, int nb_vigilances);

// The mascot `taille` logical pixels a side, drawn in the physical pixels of
// the primary screen so that it stays sharp on scaled screens.
QPixmap pixmap(const QString& etat, int taille);

// The drawing itself, at a given device pixel ratio and from a given logo (a
// null image draws the halo alone).
QImage dessiner_mascotte(const QString& etat, int taille, qreal ratio, const QImage& logo);

// The logo, icone.png of the application folder: read once and kept, a failed
// read included.
const QImage& image_mascotte();

// The window icon, icone.ico of the application folder, decoded once for every
// window; a null icon when the file is missing.
const QIcon& icone_application();

// A side in physical pixels: rounded to the nearest, halves to the even one.
int cote_physique(qreal cote);

}  // namespace sorvane
