// Desktop entries as both programs read them: the [Desktop Entry] group, the
// program its Exec starts, the session's variables that say where to look and
// which desktop runs, and the text that switches an entry off. The first byte
// picks between one entry read from its text and a pair of entries read from
// the user's and the system's autostart folders.

#include <cstdlib>

#include "common/demarrage_xdg.h"
#include "harnais.h"

using namespace sorvane;

namespace {

// Installed or not, decided by the name alone: the same input, the same answer.
bool installe(std::string_view programme) { return programme.size() % 2 == 0; }

void une_entree(std::string_view reste) {
  // The entry, then XDG_CURRENT_DESKTOP, XDG_CONFIG_DIRS, PATH and XDG_CONFIG_HOME.
  const auto textes = fuzz::morceaux(reste, 5);
  auto variable = [&](std::size_t i) { return i < textes.size() ? textes[i] : std::string_view{}; };
  const EntreeBureauLue lue = lire_entree_bureau(textes[0]);
  juger_entree(lue, bureaux_courants(variable(1)), installe);
  programme_de_commande(detail_xdg::valeur(lue.cles, "Exec"));
  dossiers_autostart_systeme(variable(2));
  dossiers_recherche(variable(3));
  dossier_autostart_utilisateur(variable(4), "/home/personne");
  // Switching off must hold whatever the file held: the session reads
  // Hidden=true in its [Desktop Entry] group.
  const EntreeBureauLue masquee = lire_entree_bureau(texte_masque(textes[0]));
  if (!masquee.groupe_trouve || detail_xdg::valeur(masquee.cles, "Hidden") != "true") std::abort();
}

void deux_dossiers(std::string_view reste) {
  // The user's copy of an entry, the system's file of that name, another
  // system entry.
  const auto racine = fuzz::dossier_de_travail() / "autostart";
  fuzz::poser_tous(racine, {"utilisateur/a.desktop", "systeme/a.desktop", "systeme/b.desktop"},
                   fuzz::morceaux(reste, 3));
  ContexteDemarrage contexte;
  contexte.dossier_utilisateur = (racine / "utilisateur").string();
  contexte.dossiers_systeme = {(racine / "systeme").string()};
  contexte.bureaux = {"GNOME"};
  contexte.programme_installe = installe;
  compter_lancees(lister_demarrage_xdg(contexte));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const auto choix = fuzz::choisir(donnees, taille, 2);
  if (!choix) return 0;
  if (choix->mode == 0)
    une_entree(choix->reste);
  else
    deux_dossiers(choix->reste);
  return 0;
}
