#include "monitoring/surveillance.h"

#include "actions/execution.h"
#include "bridge/programmes_windows.h"
#include "bridge/stockage.h"
#include "monitoring/decisions_surveillance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <mutex>
#include <optional>
#include <string>

#include <windows.h>

namespace sorvane {

namespace {

// Fixed French texts, shown as they are in both languages.
const QString VEILLEUR_INTROUVABLE = QStringLiteral("Script veilleur introuvable : ");
const QString LANCEUR_NON_ECRIT = QStringLiteral("Le lanceur n'a pas pu être écrit : ");
const QString TACHE_PAS_ENCORE_VISIBLE = QStringLiteral(
    "La tâche a été créée (schtasks a répondu succès) mais n'apparaît pas encore en requête. "
    "Réessayez dans quelques secondes.");

// Written by the card's worker and read by the closing window: a lock.
std::mutex _verrou;
QString _derniere_erreur;

void _fixer_erreur(const QString& erreur) {
  std::lock_guard verrou(_verrou);
  _derniere_erreur = erreur;
}

// AppData\Local\Sorvane under the home folder: the launcher and the log.
QString _dossier_surveillance() {
  const QString dossier = QDir::homePath() + QStringLiteral("/AppData/Local/Sorvane");
  QDir().mkpath(dossier);
  return dossier;
}

// schtasks writes its messages in the console's code page.
QString _depuis_console(const QByteArray& octets) {
  if (octets.isEmpty()) return {};
  const int taille = MultiByteToWideChar(CP_OEMCP, 0, octets.constData(), static_cast<int>(octets.size()), nullptr, 0);
  if (taille <= 0) return QString::fromLocal8Bit(octets);
  std::wstring large(static_cast<std::size_t>(taille), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, octets.constData(), static_cast<int>(octets.size()), large.data(), taille);
  return QString::fromStdWString(large);
}

std::optional<QByteArray> _vers_page_ansi(char32_t c) {
  wchar_t unites[2];
  int nombre = 1;
  if (c >= 0x10000) {
    const char32_t reste = c - 0x10000;
    unites[0] = static_cast<wchar_t>(0xD800 + (reste >> 10));
    unites[1] = static_cast<wchar_t>(0xDC00 + (reste & 0x3FF));
    nombre = 2;
  } else {
    unites[0] = static_cast<wchar_t>(c);
  }
  const UINT page = GetACP();
  char tampon[16];
  if (page == CP_UTF8) {
    // The replacement flag is refused for UTF-8, which holds everything but
    // lone surrogates.
    const int ecrits =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, unites, nombre, tampon, static_cast<int>(sizeof tampon), nullptr, nullptr);
    if (ecrits <= 0) return std::nullopt;
    return QByteArray(tampon, ecrits);
  }
  BOOL remplace = FALSE;
  const int ecrits =
      WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, unites, nombre, tampon, static_cast<int>(sizeof tampon), nullptr, &remplace);
  if (ecrits <= 0 || remplace) return std::nullopt;
  return QByteArray(tampon, ecrits);
}

Execution _schtasks(const QStringList& arguments) {
  return executer_programme_windows(QStringLiteral("schtasks.exe"), arguments, DELAI_COMMANDE_SURVEILLANCE);
}

// The error output, else the standard output, becomes the last error; one
// line goes to the log, whose own failure is ignored.
void _journaliser_echec(const QStringList& arguments, const Execution& execution) {
  QString erreur = execution.demarre ? _depuis_console(execution.erreurs).trimmed() : execution.erreur_demarrage;
  if (erreur.isEmpty()) erreur = _depuis_console(execution.sortie).trimmed();
  _fixer_erreur(erreur);
  QFile journal(QDir(_dossier_surveillance()).filePath(NOM_JOURNAL_SURVEILLANCE));
  if (!journal.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  journal.write(
      ligne_journal(QDateTime::currentDateTime(), execution.code, QStringList{QStringLiteral("schtasks")} + arguments, erreur));
}

bool _reussie(const Execution& execution) { return execution.termine && execution.code == 0; }

}  // namespace

QString chemin_veilleur() { return QDir(dossier_application()).filePath(NOM_VEILLEUR_WINDOWS); }

bool veilleur_present() { return QFileInfo(chemin_veilleur()).isFile(); }

bool est_active() {
  const QStringList arguments = arguments_requete_tache();
  const Execution execution = _schtasks(arguments);
  if (tache_dans_requete(_reussie(execution), _depuis_console(execution.sortie))) return true;
  _journaliser_echec(arguments, execution);
  return false;
}

bool activer(int intervalle_minutes) {
  const QString veilleur = QDir::toNativeSeparators(chemin_veilleur());
  if (!veilleur_present()) {
    _fixer_erreur(VEILLEUR_INTROUVABLE + veilleur);
    return false;
  }
  const QString lanceur = QDir::toNativeSeparators(QDir(_dossier_surveillance()).filePath(NOM_LANCEUR));
  const QString powershell = programme_windows(QString::fromLatin1(POWERSHELL_WINDOWS));
  // The query that found monitoring off left its own error: it is not this one's.
  if (!ecrire_fichier(lanceur, texte_lanceur(veilleur, _vers_page_ansi, powershell))) {
    _fixer_erreur(LANCEUR_NON_ECRIT + lanceur);
    return false;
  }
  const QStringList arguments =
      arguments_creation_tache(lanceur, intervalle_minutes, programme_windows(QStringLiteral("wscript.exe")));
  const Execution creation = _schtasks(arguments);
  if (!_reussie(creation)) {
    _journaliser_echec(arguments, creation);
    // A scheduler that failed in silence still has the card say why, rather
    // than leave the user with the catalogue's message alone.
    if (derniere_erreur().isEmpty()) _fixer_erreur(resultat_execution(creation, QStringLiteral("schtasks")).erreur);
    return false;
  }
  // The scheduler may show a new task a moment after it said it made it.
  for (int essai = 0; essai < 2; ++essai) {
    if (essai > 0) QThread::msleep(500);
    if (est_active()) {
      _fixer_erreur({});
      return true;
    }
  }
  _fixer_erreur(TACHE_PAS_ENCORE_VISIBLE);
  return false;
}

bool desactiver() {
  _schtasks(arguments_suppression_tache());
  return !est_active();
}

// Only schtasks knows, and asking it takes a process and a log line.
std::optional<bool> etat_enregistre() { return std::nullopt; }

QString derniere_erreur() {
  std::lock_guard verrou(_verrou);
  return _derniere_erreur;
}

}  // namespace sorvane
