#pragma once

#include "actions/actions_systeme.h"
#include "actions/decisions.h"
#include "bridge/rapport.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace sorvane {

// What a finding card offers under its texts: nothing, the badge of a case the
// application does not handle yet, a fix button for one action, or the mark
// of a program already closed.
struct ChoixBouton {
  enum class Genre { aucun, badge, bouton, ferme };

  Genre genre = Genre::aucun;
  QString action;           // the action the fix button runs
  QString libelle;          // the fix button's text
  bool secondaire = false;  // guides rather than acts

  friend bool operator==(const ChoixBouton&, const ChoixBouton&) = default;
};

// The card's offer for a finding, from its rule's action on the platform and
// its repair kind. Windows can close a program by its name; Linux closes only
// by number, so a finding without a number has nothing a close could act on
// there. `verdict` is what a close would do now to the finding's process (none:
// not asked): a program already closed shows as closed, another user's gets
// nothing, and one that holds the session keeps its button, whose handler
// offers a restart instead.
ChoixBouton choisir_bouton(const Constat& constat, bool pour_windows = POUR_WINDOWS,
                           std::optional<VerdictFermeture> verdict = std::nullopt);

}  // namespace sorvane
