#include "interface/choix_bouton.h"

#include "actions/decisions.h"
#include "interface/theme.h"

#include <optional>

namespace sorvane {

namespace {

// A close is only offered when it can reach the program the finding names.
bool _fermeture_possible(const Constat& constat, bool pour_windows) {
  if (!constat.nom_processus()) return false;
  if (pour_windows) return true;
  // A number the system action ignores (0 and negative numbers would address
  // whole process groups) would make the card claim a close that never
  // happened.
  const auto pid = constat.pid_processus();
  return pid && pid_signalable(*pid);
}

}  // namespace

ChoixBouton choisir_bouton(const Constat& constat, bool pour_windows, std::optional<VerdictFermeture> verdict) {
  std::optional<QString> action = action_de_regle(constat.regle, pour_windows);
  if (action == u"fermer_programme" && !_fermeture_possible(constat, pour_windows)) action.reset();

  ChoixBouton choix;
  if (action == u"fermer_programme" && verdict == VerdictFermeture::deja_ferme)
    return {ChoixBouton::Genre::ferme, *action, QStringLiteral("Fermé"), false};
  // Nothing this user may do to another account's program.
  if (action == u"fermer_programme" && verdict == VerdictFermeture::autre_utilisateur) return choix;
  if (!action) {
    // Nothing software can do, or nothing to do: no button. Anything else the
    // user must see is not handled yet, rather than find nothing.
    const bool rien_a_offrir = constat.reparation == u"MANUELLE" || constat.reparation == u"RIEN A FAIRE";
    choix.genre = rien_a_offrir ? ChoixBouton::Genre::aucun : ChoixBouton::Genre::badge;
    return choix;
  }
  choix.genre = ChoixBouton::Genre::bouton;
  choix.action = *action;
  choix.libelle = theme::reparation_libelle(constat.reparation);
  if (choix.libelle.isEmpty()) choix.libelle = chercher(LIBELLES_ACTION, *action).value_or(QStringLiteral("Réparer"));
  choix.secondaire = constat.reparation == u"ASSISTEE" || *action == u"reglages_navigateur";
  return choix;
}

}  // namespace sorvane
