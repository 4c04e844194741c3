#pragma once

#include <QString>
#include <QtGlobal>

class QDialog;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace sorvane {

// What the confirmations before a move or an emptying share, so that both
// look and answer alike.

// A recap line, named `nom_objet`: the item's size in bold in a column of its
// own, then its name after the sign of a folder or a document, in orange with
// the warning sign when it looks personal. What the line adds under the name
// goes into `textes`.
struct LigneRecapitulee {
  QWidget* ligne = nullptr;
  QLabel* nom = nullptr;
  QVBoxLayout* textes = nullptr;
};
LigneRecapitulee ligne_recapitulee(const QString& nom_objet, qint64 octets, bool est_dossier, const QString& nom,
                                   bool sensible);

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
