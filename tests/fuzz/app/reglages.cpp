// The small records the application and its watcher keep: langue.json,
// parametres_pro.json, limite_cpu.json, dernier_scan.json and the watcher's
// surveillance-etat.json. The first byte picks the record; each is written
// where its reader looks for it, then read.

#include <QDir>
#include <QString>

#include <cstdlib>

#include "app/environnement_fuzz.h"
#include "bridge/i18n.h"
#include "bridge/stockage.h"
#include "bridge/stockage_detail.h"
#include "cleaning/limite_cpu_fichier.h"
#include "export/parametres_pro.h"
#include "monitoring/veilleur.h"

using namespace sorvane;

namespace {

std::filesystem::path chemin(const QString& qt) { return std::filesystem::path(qt.toStdString()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  fuzz::preparer_application();
  const auto choix = fuzz::choisir(donnees, taille, 5);
  if (!choix) return 0;
  const std::string_view contenu = choix->reste;
  switch (choix->mode) {
    case 0:
      fuzz::poser(chemin(chemin_fichier_langue()), contenu);
      charger_langue();
      veilleur::langue_choisie(contenu);
      break;
    case 1:
      fuzz::poser(chemin(chemin_parametres_pro()), contenu);
      charger_parametres_pro();
      break;
    case 2:
      fuzz::poser(chemin(chemin_limite_cpu()), contenu);
      lire_limite_cpu(chemin_limite_cpu());
      break;
    case 3:
      fuzz::poser(chemin(QDir(detail::_dossier_donnees_app()).filePath(QStringLiteral("dernier_scan.json"))), contenu);
      lire_dernier_scan();
      break;
    case 4: {
      const veilleur::EtatNotifications etat = veilleur::lire_etat(contenu);
      // What the watcher writes back, it must read back the same.
      if (veilleur::lire_etat(veilleur::ecrire_etat(etat)) != etat) std::abort();
      veilleur::deja_notifie(etat, "gnome-shell", 1765800000);
      veilleur::etat_apres_notification(etat, "gnome-shell", 1765800000);
      break;
    }
  }
  return 0;
}
