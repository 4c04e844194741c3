#pragma once

// The small pictures that open some labels (the glass of the analyse button,
// the pin of a finding's place, a file or a folder, the warning of personal
// data): a character of the font where the font can be trusted with it, a
// picture drawn here where it cannot.

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace sorvane {

enum class Signe { loupe, repere, dossier, document, attention };

// The sign as the fonts know it.
QString caractere_signe(Signe signe);

// Whether signs are left to the fonts, given the platform and the font
// families installed. Windows never: Qt's font engine there takes a fallback
// font's metrics without checking that the system gave any, so a font without
// outlines (colour bitmaps only, as Noto Color Emoji) hands it uninitialised
// memory — a window millions of pixels wide, or a crash — and Windows 7 and 8
// have no colour emoji to fall back on at all. Elsewhere only where a colour
// emoji font is installed: without one the sign would be an empty box.
bool signes_par_la_police(bool pour_windows, const QStringList& familles);
// The same for this computer, decided once.
bool signes_par_la_police();

// The sign drawn, `cote` logical pixels a side, for a screen of that pixel ratio.
QPixmap image_signe(Signe signe, int cote, qreal rapport_pixels = 1.0);

// Gives `libelle` its text with a sign before it (and one after, if given):
// within the text where the fonts draw signs, else as pictures beside the
// label. Returns what to add to the layout: the label itself, or a row
// holding the pictures and the label.
QWidget* signer(QLabel* libelle, Signe avant, const QString& contenu, std::optional<Signe> apres = std::nullopt,
                bool par_la_police = signes_par_la_police());

// The same for a button: the sign is its icon where the fonts cannot draw it.
void signer(QPushButton* bouton, Signe avant, const QString& contenu, bool par_la_police = signes_par_la_police());

}  // namespace sorvane
