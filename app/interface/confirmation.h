#pragma once

#include <QString>
#include <QtGlobal>

class QDialog;
class QLabel;
class QVBoxLayout;

namespace sorvane {

// What the confirmations before a move or an emptying share, so that both
// look and answer alike.

// A size in bold at the head of a recap line, in a column of its own.
QLabel* taille_recapitulee(qint64 octets);

// The list of what is confirmed, in a frameless area that takes the free
// height and scrolls from the keyboard too, a stop of its own named by the
// sentence that introduces it. Its rows go into the layout returned, which
// then wants its closing stretch.
QVBoxLayout* liste_de_confirmation(QVBoxLayout* colonne, const QString& nom_objet, const QString& nom_accessible);

// The orange box that counts the items that look personal.
QLabel* avertissement_personnel(const QString& message);

// The footer: Cancel on the left, which Enter gives and which has the focus,
// and on the right the button that names the gesture, the only one that
// accepts. `description` is what a screen reader adds to that button.
void pied_de_confirmation(QDialog* dialogue, QVBoxLayout* colonne, const QString& geste, const char* nom_objet,
                          const QString& description);

}  // namespace sorvane
