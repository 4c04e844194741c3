#include "actions/actions_systeme.h"
#include "actions/decisions.h"
#include "actions/execution.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <string>

#include <windows.h>

// Needs windows.h before it.
#include <shellapi.h>

namespace sorvane {

namespace {

constexpr std::chrono::milliseconds DELAI_COMMANDE{10000};
// Counted from the answer to the consent dialog, which ShellExecuteEx waits
// for: powercfg itself is quick.
constexpr std::chrono::milliseconds DELAI_ELEVE{30000};

// shutdown /a when no restart is scheduled: nothing is coming, as wanted.
constexpr int AUCUN_ARRET_EN_COURS = 1116;
// taskkill when the process no longer exists: it is closed, as wanted.
constexpr int PROCESSUS_INTROUVABLE = 128;

void _sans_console(QProcess& processus) {
  processus.setCreateProcessArgumentsModifier(
      [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
}

Execution _lancer(const QString& programme, const QStringList& arguments,
                  std::chrono::milliseconds delai = DELAI_COMMANDE) {
  return executer_programme(programme, arguments, delai, _sans_console);
}

QString _message_systeme(DWORD code) {
  wchar_t* tampon = nullptr;
  const DWORD longueur =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&tampon), 0, nullptr);
  QString message = longueur ? QString::fromWCharArray(tampon, static_cast<qsizetype>(longueur)).trimmed()
                             : QStringLiteral("erreur %1").arg(code);
  if (tampon) LocalFree(tampon);
  return message;
}

// The shell's open action, with no message box of its own on failure: the
// caller tells the user. The error code is set when it returns false.
bool _ouvrir_par_le_shell(const QString& fichier, const QString& parametres, DWORD& erreur) {
  const std::wstring f = fichier.toStdWString();
  const std::wstring p = parametres.toStdWString();
  SHELLEXECUTEINFOW execution{};
  execution.cbSize = sizeof(execution);
  execution.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  execution.lpVerb = L"open";
  execution.lpFile = f.c_str();
  execution.lpParameters = parametres.isEmpty() ? nullptr : p.c_str();
  execution.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&execution)) return true;
  erreur = GetLastError();
  return false;
}

ResultatAction _ouvrir_dans_le_navigateur(const QString& adresse) {
  // One argument, quoted: an address holding a quote could not stay one.
  if (adresse.contains(QLatin1Char('"'))) return ResultatAction::echec(QStringLiteral("adresse invalide : ") + adresse);
  const QString parametre = QLatin1Char('"') + adresse + QLatin1Char('"');
  DWORD erreur = ERROR_FILE_NOT_FOUND;
  // The shell finds the browsers through their App Paths, wherever installed.
  for (const QString& programme : programmes_navigateur(adresse, true))
    if (_ouvrir_par_le_shell(programme, parametre, erreur)) return ResultatAction::reussite();
  return ResultatAction::echec(_message_systeme(erreur));
}

}  // namespace

std::vector<ProcessusGourmand> lister_processus_gourmands(int limite) {
  if (limite <= 0) return {};
  const Execution execution =
      _lancer(QStringLiteral("powershell"), {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                                             commande_liste_windows(QCoreApplication::applicationPid(), limite)});
  if (!execution.demarre || !execution.termine) return {};
  return lire_liste_windows(execution.sortie, limite);
}

// taskkill /F ends the program at once: nothing is left to wait for.
VerdictFermeture examiner_fermeture(const QString&, std::optional<qint64>, std::optional<qint64>) {
  return VerdictFermeture::fermer;
}

ResultatFermeture fermer_programme(const QString& nom, std::optional<qint64> pid, std::optional<qint64>) {
  const Execution execution = _lancer(QStringLiteral("taskkill"), arguments_taskkill(nom, pid));
  if (execution.demarre && execution.termine && execution.code == PROCESSUS_INTROUVABLE) return {};
  const ResultatAction resultat = resultat_execution(execution, QStringLiteral("taskkill"));
  return {resultat.ok, resultat.erreur, std::nullopt};
}

bool programme_encore_la(const ProcessusAFermer&) { return false; }

ResultatAction forcer_fermeture(const ProcessusAFermer&) { return ResultatAction::reussite(); }

ResultatAction programmer_redemarrage(int delai_secondes) {
  return resultat_execution(_lancer(QStringLiteral("shutdown"), arguments_redemarrage_windows(delai_secondes)),
                            QStringLiteral("shutdown"));
}

ResultatAction annuler_redemarrage() {
  const Execution execution = _lancer(QStringLiteral("shutdown"), arguments_annulation_windows());
  if (execution.demarre && execution.termine && execution.code == AUCUN_ARRET_EN_COURS)
    return ResultatAction::reussite();
  return resultat_execution(execution, QStringLiteral("shutdown"));
}

ResultatAction ouvrir_chemin_ou_url(const QString& cible, std::chrono::milliseconds) {
  if (adresse_interne_navigateur(cible)) return _ouvrir_dans_le_navigateur(cible);
  DWORD erreur = 0;
  if (_ouvrir_par_le_shell(cible, {}, erreur)) return ResultatAction::reussite();
  return ResultatAction::echec(_message_systeme(erreur));
}

bool ouvrir_gestionnaire_taches() {
  // Through the shell rather than CreateProcess: the task manager asks for the
  // highest rights available, which CreateProcess refuses to start.
  DWORD erreur = 0;
  return _ouvrir_par_le_shell(QStringLiteral("taskmgr.exe"), {}, erreur);
}

VoiePlanAlimentation voie_plan_alimentation() { return VoiePlanAlimentation::directe; }

ResultatAction definir_plan_alimentation_equilibre() {
  return resultat_execution(_lancer(QStringLiteral("powercfg"), arguments_plan_equilibre_windows()),
                            QStringLiteral("powercfg"));
}

ResultatAction desactiver_hibernation() {
  // Run with the administrator's consent: the system's own powercfg, never one
  // that the current folder or PATH would give first.
  wchar_t dossier[MAX_PATH] = {};
  const UINT longueur = GetSystemDirectoryW(dossier, MAX_PATH);
  const QString powercfg = programme_systeme_windows(
      longueur > 0 && longueur < MAX_PATH ? QString::fromWCharArray(dossier, static_cast<qsizetype>(longueur)) : QString(),
      QStringLiteral("powercfg.exe"));
  // Asked for a program that is not there, the shell would show a box of its
  // own before failing: the program is looked for first.
  if (powercfg.isEmpty() || !QFileInfo(powercfg).isFile())
    return ResultatAction::echec(message_demarrage_impossible(QStringLiteral("powercfg"), true));
  const std::wstring fichier = powercfg.toStdWString();
  const std::wstring parametres = arguments_hibernation_windows().join(QLatin1Char(' ')).toStdWString();
  SHELLEXECUTEINFOW execution{};
  execution.cbSize = sizeof(execution);
  execution.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execution.lpVerb = L"runas";
  execution.lpFile = fichier.c_str();
  execution.lpParameters = parametres.c_str();
  execution.nShow = SW_HIDE;
  // The call's own error, taken before anything else can reset it;
  // ERROR_CANCELLED when the user declines the consent dialog.
  if (!ShellExecuteExW(&execution)) {
    const DWORD erreur = GetLastError();
    return ResultatAction::echec(erreur == ERROR_CANCELLED
                                     ? QStringLiteral("l'autorisation de l'administrateur n'a pas été donnée")
                                     : QStringLiteral("powercfg : le programme n'a pas pu être lancé"),
                                 _message_systeme(erreur));
  }
  if (!execution.hProcess) return ResultatAction::echec(QStringLiteral("powercfg : aucun processus"));
  const DWORD attente = WaitForSingleObject(execution.hProcess, static_cast<DWORD>(DELAI_ELEVE.count()));
  DWORD code = 1;
  const bool fini = attente == WAIT_OBJECT_0 && GetExitCodeProcess(execution.hProcess, &code);
  CloseHandle(execution.hProcess);
  if (!fini) return ResultatAction::echec(QStringLiteral("powercfg ne répond pas"));
  if (code != 0) return ResultatAction::echec(QStringLiteral("powercfg : code de sortie %1").arg(code));
  return ResultatAction::reussite();
}

}  // namespace sorvane
