#include "actions/fenetres.h"

#include <algorithm>
#include <set>

namespace sorvane {

bool fenetre_de_personne(const FenetreVue& fenetre, SourceFenetres source) {
  // What the window manager manages is what its task bar and switcher show.
  if (source == SourceFenetres::gestionnaire) return true;
  // The whole list also holds a toolkit's hidden leader window, its open menus
  // and tooltips, and input-only helpers: none is a window the person has.
  if (!fenetre.affichee || fenetre.surgissante || fenetre.entree_seule) return false;
  return fenetre.etat_wm || fenetre.pid.has_value();
}

int compter_fenetres(const ReleveFenetres& releve, std::span<const qint64> pids) {
  const std::set<qint64> processus(pids.begin(), pids.end());
  std::set<quint64> vues;
  for (const FenetreVue& f : releve.fenetres) {
    const std::optional<qint64> pid = f.pid_serveur ? f.pid_serveur : f.pid;
    if (pid && *pid > 0 && processus.count(*pid) && fenetre_de_personne(f, releve.source)) vues.insert(f.id);
  }
  return static_cast<int>(vues.size());
}

bool encore_de_l_analyse(const ProcessusObserve& observe, std::optional<qint64> date_analyse) {
  const auto& etat = observe.etat;
  if (!etat || etat->etat == 'Z' || etat->etat == 'X' || etat->etat == 'x') return false;
  return !date_analyse || (observe.demarre_a && *observe.demarre_a <= *date_analyse + MARGE_DEMARRAGE_S);
}

}  // namespace sorvane
