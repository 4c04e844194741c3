#pragma once

#include <QAccessible>
#include <QString>

#include <functional>
#include <vector>

class QPushButton;
class QWidget;

namespace sorvane {

// What the keyboard and a screen reader need from the widgets that Qt does not
// know as controls: the banner's tiles, the summary's rows, the mascot.

// Makes `widget` a stop of the Tab key that runs `action` on a left press, on
// Enter, Return and Space, and on a screen reader's "press". The press still
// takes its normal course afterwards.
void rendre_activable(QWidget* widget, std::function<void()> action);

// Enter and Return click `bouton` as Space does. Outside a dialog Qt leaves
// them to the window, which does nothing with them.
void cliquer_par_entree(QPushButton* bouton);

// The role a screen reader announces for `widget` in place of the one Qt
// gives its class (a frame that acts is a button, a button that opens a page
// is a link).
void definir_role(QWidget* widget, QAccessible::Role role);

// A check state ("OK", "ALERTE"...) as a word a screen reader says, in the
// active language; a state it does not know reads as not checked.
QString nom_etat(const QString& etat);

// `racine` and its descendants that Tab stops on, in the order they were
// built, which is the order they are laid out in.
std::vector<QWidget*> arrets_clavier(QWidget* racine);

// Tab goes through `widgets` in this order.
void ordonner_tabulation(const std::vector<QWidget*>& widgets);

}  // namespace sorvane
