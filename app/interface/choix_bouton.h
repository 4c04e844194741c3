#pragma once

#include "bridge/rapport.h"

#include <QString>
#include <QtGlobal>

namespace sorvane {

// What a finding card offers under its texts: nothing, the badge of a case the
// application does not handle yet, or a fix button for one action.
struct ChoixBouton {
  enum class Genre { aucun, badge, bouton };

  Genre genre = Genre::aucun;
  QString action;           // the action the fix button runs
  QString libelle;          // the fix button's text
  bool secondaire = false;  // guides rather than acts

  friend bool operator==(const ChoixBouton&, const ChoixBouton&) = default;
};

// Windows can close a program by its name; Linux closes only by number, so a
// finding without a number has nothing a close could act on there.
#ifdef Q_OS_WIN
inline constexpr bool FERMETURE_PAR_NOM = true;
#else
inline constexpr bool FERMETURE_PAR_NOM = false;
#endif

// The card's offer for a finding, from its rule's action and its repair kind.
ChoixBouton choisir_bouton(const Constat& constat, bool fermeture_par_nom = FERMETURE_PAR_NOM);

}  // namespace sorvane
