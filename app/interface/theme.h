#pragma once

#include <QPalette>
#include <QString>

// The visual charter: every colour, text size, window size and style sheet of
// the interface, by the names the windows use. No window writes a colour of its
// own.
namespace sorvane::theme {

// Colours, opaque.
inline constexpr const char* FOND = "#0F1117";
inline constexpr const char* CARTE = "#1B2028";
inline constexpr const char* TEXTE = "#F1F0F5";
inline constexpr const char* TEXTE_DOUX = "#A8ACBD";
inline constexpr const char* TEXTE_DISCRET = "#94A3B8";
inline constexpr const char* ACCENT = "#9D6BF0";
// Filled controls stand out at 3:1 on the page and on a card, white text on
// them at 4.5:1.
inline constexpr const char* ACCENT_BOUTON = "#8A4DE0";
inline constexpr const char* ACCENT_SOMBRE = "#8F52E6";
inline constexpr const char* ACCENT_CLAIR = "#241B3D";
inline constexpr const char* ACCENT_PALE = "#3B2F57";
inline constexpr const char* ACCENT_CYAN = "#0BA9BD";
inline constexpr const char* VERT = "#34D399";
inline constexpr const char* ORANGE = "#FBBF24";
inline constexpr const char* ORANGE_CLAIR = "#332708";
inline constexpr const char* ROUGE = "#F87171";
inline constexpr const char* ROUGE_CLAIR = "#4A121F";
inline constexpr const char* BLANC = "#ffffff";

// The accent gradient, left to right, for style sheets.
QString accent_degrade();

// Text sizes, in points.
inline constexpr int T_VERDICT = 26;
inline constexpr int T_TITRE = 20;
inline constexpr int T_TITRE_CARTE = 15;
inline constexpr int T_TEXTE = 12;
inline constexpr int T_PETIT = 10;
inline constexpr int T_MINUSCULE = 9;

// The main window, in logical pixels: before any result, then with results.
inline constexpr int FENETRE_L = 720;
inline constexpr int FENETRE_H_REPOS = 480;
inline constexpr int FENETRE_H = 820;

// By a finding's severity (3, 2, 1): the pill's text and background.
// TEXTE_DISCRET on FOND for any other value.
const char* etat_couleur(int gravite);
const char* etat_fond(int gravite);

// By a check state ("OK", "ALERTE", ...): its sign and colour; "?" in
// TEXTE_DISCRET for a state they do not know.
QString bilan_icone(const QString& etat);
const char* bilan_couleur(const QString& etat);

// The fix button's label by repair kind; empty when the kind has none. Fixed
// French texts, in both languages.
QString reparation_libelle(const QString& reparation);

// Style sheets.
QString bouton_principal();
QString bouton_action();
QString bouton_secondaire();
QString bouton_discret();
QString defilement();
// Set on every message box: its buttons drawn as buttons, the one that acts in
// the accent colour, and a visible ring on the one the keyboard is on. Without
// it they take the window's background and vanish into the box.
QString boite_message();

// The keyboard's focus shown on an action or a discreet button, at the same
// size: added after bouton_action() or bouton_discret().
QString focus_bouton_action();
QString focus_bouton_discret();
// The same for the analyse button and the secondary button.
QString focus_bouton_principal();
QString focus_bouton_secondaire();
// The ring of a frame that acts (a tile, a row of the summary), by its object
// name, added after the frame's own sheet.
QString focus_cadre(const QString& nom_objet);
// The ring of a scroll area that the keyboard stops at, to scroll a long list,
// by its object name. Its room is kept when it is not drawn, so that nothing
// moves.
QString focus_defilement(const QString& nom_objet);

// Style generators. Each targets its object name, so that a container's sheet
// never reaches its children and draws nested frames.
QString carte(const QString& nom_objet = QStringLiteral("carte"), int rayon = 18);
QString barre_progres(const QString& nom_objet = QStringLiteral("progres"));
QString tuile_bandeau(const QString& etat_bilan, const QString& nom_objet = QStringLiteral("tuile"));
QString pastille(int gravite);
// A one-line field on a card-coloured ground. Its outline shows only while it
// has the keyboard focus, so that a user without a mouse sees where typing goes.
QString champ_saisie(const QString& nom_objet);

// Set on the whole application, so that standard dialogs match the interface
// whatever the system's theme.
QPalette palette_sombre();

}  // namespace sorvane::theme
