#pragma once

#include <QString>

class QIcon;
class QLabel;
class QWidget;

namespace sorvane {

// The widget helpers with which every window builds its labels, shadows,
// message boxes and title bars in the same style.

// A wrapped label in the given size and colour, on a transparent background.
// Shown as plain text: it carries program names, paths and measures, which may
// hold anything, "<h1>" included.
QLabel* texte(const QString& contenu, int taille, const char* couleur, bool gras = false, bool centre = false);

// A rich label: the text's emphasis marks ("<<term>>", "**term**") become bold
// accent text; everything else is escaped first, so any text is safe here.
QLabel* texte_riche(const QString& contenu, int taille, const char* couleur, const QString& couleur_accent = {},
                    bool centre = false);

// A tooltip that shows `contenu` as written. Qt reads a tooltip that looks
// like HTML as HTML: a path or a command holding "<b>" would be drawn bold, or
// worse. This one is always markup, the text escaped within; empty stays empty.
QString infobulle(const QString& contenu);

// The charter's only source of depth: a soft shadow below the widget.
void ombrer(QWidget* widget, int flou = 28, int y = 6, int opacite = 26);

// A modal question; true only when the button that names the action was
// clicked.
bool demander_confirmation(QWidget* parent, const QString& titre, const QString& message,
                           const QString& libelle_oui);

// A modal notice with one button. `detail`, when given, is the technical line
// below the message: small, discreet, shown as written.
void informer(QWidget* parent, const QString& titre, const QString& message, const QString& detail = {});

// The technical line of a box, as its informative text: small and discreet,
// markup in `detail` shown as written.
QString ligne_technique(const QString& detail);

// An application's icon as the report names it: a theme icon's name or an
// image file from its desktop entry on Linux; on Windows the program file
// itself, whose own icon the shell draws. Null where none is found.
QIcon icone_programme(const QString& nom);

// A dark native title bar on Windows, which style sheets cannot reach.
// Nothing elsewhere.
void barre_titre_sombre(QWidget* widget);

}  // namespace sorvane
