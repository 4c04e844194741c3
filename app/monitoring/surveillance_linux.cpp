#include "monitoring/surveillance.h"

#include "actions/execution.h"
#include "actions/programmes_systeme.h"
#include "bridge/stockage.h"
#include "monitoring/decisions_surveillance.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace sorvane {

namespace {

QString _minuterie() { return NOM_UNITE + QStringLiteral(".timer"); }

// The user's own service manager, asked as the user: nothing here runs as
// root. The system's systemctl is still taken first, so that a program put on
// the search path does not get to answer for the timer; the search path
// serves only where the system keeps none in its own folders (NixOS and Guix
// keep theirs in their stores). Empty when there is none at all.
QString _systemctl() {
  const QString systeme = programme_systeme(QStringLiteral("systemctl"));
  return systeme.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("systemctl")) : systeme;
}

Execution _systemctl_utilisateur(const QString& systemctl, const QStringList& arguments) {
  return executer_programme(systemctl, QStringList{QStringLiteral("--user")} + arguments, DELAI_COMMANDE_SURVEILLANCE);
}

bool _ecrire(const QString& chemin, const QByteArray& octets) { return ecrire_fichier(chemin, octets); }

bool _est_active(const QString& systemctl) {
  const Execution execution = _systemctl_utilisateur(systemctl, {QStringLiteral("is-active"), _minuterie()});
  // A killed run may have written half a word.
  return execution.termine && QString::fromUtf8(execution.sortie).trimmed() == u"active";
}

}  // namespace

QString chemin_veilleur() { return QDir(dossier_application()).filePath(NOM_VEILLEUR_LINUX); }

bool veilleur_present() { return QFileInfo(chemin_veilleur()).isFile(); }

bool est_active() {
  const QString systemctl = _systemctl();
  return !systemctl.isEmpty() && _est_active(systemctl);
}

std::optional<bool> etat_enregistre() {
  const QString dossier = dossier_unites_utilisateur(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
  // The link followed: one left behind by a removed timer enables nothing.
  return QFileInfo(lien_activation_minuterie(dossier)).isFile();
}

bool activer(int intervalle_minutes) {
  const QString systemctl = _systemctl();
  if (systemctl.isEmpty()) return false;
  const QString veilleur = chemin_veilleur();
  if (!veilleur_present()) return false;

  const QString dossier =
      dossier_unites_utilisateur(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
  if (!QDir().mkpath(dossier)) return false;
  if (!_ecrire(QDir(dossier).filePath(NOM_UNITE + QStringLiteral(".service")), texte_service(veilleur))) return false;
  if (!_ecrire(QDir(dossier).filePath(_minuterie()), texte_minuterie(intervalle_minutes))) return false;

  _systemctl_utilisateur(systemctl, {QStringLiteral("daemon-reload")});
  const Execution execution =
      _systemctl_utilisateur(systemctl, {QStringLiteral("enable"), QStringLiteral("--now"), _minuterie()});
  return execution.termine && execution.code == 0;
}

bool desactiver() {
  const QString systemctl = _systemctl();
  if (systemctl.isEmpty()) return true;
  _systemctl_utilisateur(systemctl, {QStringLiteral("disable"), QStringLiteral("--now"), _minuterie()});
  _systemctl_utilisateur(systemctl, {QStringLiteral("daemon-reload")});
  return !_est_active(systemctl);
}

QString derniere_erreur() { return {}; }

}  // namespace sorvane
