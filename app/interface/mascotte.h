#pragma once

#include <QColor>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QSize>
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

// The logo, icone.png of the application folder, decoded at each call from
// the file's bytes, read once and kept, a failed read included (a null image
// then, every time).
QImage image_mascotte();

// The window icon, icone.ico of the application folder, for every window; each
// size decoded from the file when a window asks for it. A null icon when the
// file is missing or its directory cannot be read.
const QIcon& icone_application();
// The same for any icon file.
QIcon icone_depuis_ico(const QString& chemin);

// One image of an icon file, as its directory gives it.
struct ImageIco {
  QSize taille;
  quint32 debut = 0;  // where its bytes start in the file
  quint32 longueur = 0;
  bool operator==(const ImageIco&) const = default;
};

// The images an icon file's directory lists, in its order, from the file's
// first bytes; none when they are not an icon file's directory or stop short.
QList<ImageIco> images_ico(const QByteArray& entete);

// A side in physical pixels: rounded to the nearest, halves to the even one.
int cote_physique(qreal cote);

}  // namespace sorvane
