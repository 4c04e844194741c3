#include "actions/execution.h"
#include "actions/programmes_systeme.h"
#include "bridge/stockage.h"
#include "cleaning/limite_cpu.h"
#include "cleaning/limite_cpu_decisions.h"
#include "cleaning/limite_cpu_fichier.h"
#include "cleaning/racine_systeme.h"

#include <QDir>

#include <chrono>

namespace sorvane {

namespace {

// The administrator's password dialog waits for a person.
constexpr std::chrono::milliseconds DELAI_AUTORISATION{120000};

// This project's helper, installed beside the application.
constexpr auto NOM_AIDE = "sorvane_limite_cpu";

std::vector<PolitiqueFrequence> _politiques() { return lister_politiques(racine_systeme()); }

// Run as root only where root alone could have put it, as the package does
// in /usr/lib/sorvane: never from a build tree, nor from any copy its user
// could change between the check and the password.
QString _aide() { return programme_pour_administrateur(QDir(dossier_application()).filePath(QString::fromLatin1(NOM_AIDE))); }

}  // namespace

bool limite_cpu_reglable() { return !_politiques().empty(); }

std::optional<int> limite_cpu_active() {
  return limite_en_vigueur_linux(lire_limite_cpu(chemin_limite_cpu()), _politiques());
}

ResultatLimiteCpu definir_limite_cpu(int pourcentage) {
  // Whatever asks, nothing outside the range reaches a command run as root.
  if (pourcentage < PLANCHER_LIMITE_CPU || pourcentage > 100)
    return {IssueLimiteCpu::echec,
            QStringLiteral("limite refusée : %1 (de %2 à 100)").arg(pourcentage).arg(PLANCHER_LIMITE_CPU), {}};
  const auto politiques = _politiques();
  if (politiques.empty()) return {IssueLimiteCpu::non_reglable, {}, {}};

  if (deja_a_pleine_vitesse(politiques, pourcentage)) {
    // Nothing to give back: no password for a command that changes nothing.
    // A record left from before a restart limits nothing either.
    enregistrer_limite_cpu(chemin_limite_cpu(), 100);
    return {IssueLimiteCpu::deja_sans_limite, {}, {}};
  }

  // pkexec and whatever it runs are the system's, never found on the search
  // path, where anything running as the user could put its own.
  const QString pkexec = programme_systeme(QStringLiteral("pkexec"));
  if (pkexec.isEmpty()) return {IssueLimiteCpu::echec, QStringLiteral("pkexec : programme introuvable"), {}};
  const QStringList commande =
      commande_limite_linux(politiques, pourcentage, programme_systeme(QStringLiteral("cpupower")), _aide());
  if (commande.isEmpty()) return {IssueLimiteCpu::sans_aide_installee, {}, {}};

  const ResultatLimiteCpu resultat =
      issue_limite_linux(executer_programme(pkexec, commande, DELAI_AUTORISATION), QStringLiteral("pkexec"));
  if (!resultat.ok()) return resultat;
  if (!limite_constatee(_politiques(), pourcentage))
    return {IssueLimiteCpu::echec, QStringLiteral("la vitesse maximale du processeur n'a pas changé"), {}};
  enregistrer_limite_cpu(chemin_limite_cpu(), pourcentage);
  return resultat;
}

}  // namespace sorvane
