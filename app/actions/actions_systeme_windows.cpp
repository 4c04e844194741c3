#include "actions/actions_systeme.h"
#include "actions/decisions.h"
#include "actions/execution.h"
#include "bridge/i18n.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

// Need windows.h before them.
#include <shellapi.h>
#include <tlhelp32.h>

namespace sorvane {

namespace {

constexpr std::chrono::milliseconds DELAI_COMMANDE{10000};
// Counted from the answer to the consent dialog, which ShellExecuteEx waits
// for: powercfg itself is quick.
constexpr std::chrono::milliseconds DELAI_ELEVE{30000};

// shutdown /a when no restart is scheduled: nothing is coming, as wanted.
constexpr int AUCUN_ARRET_EN_COURS = 1116;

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

// The exit code a closed program is left with, as the Task Manager's "End
// task" leaves it.
constexpr UINT CODE_FERMETURE = 1;
// How long an ended program is given to disappear before the card follows it.
constexpr DWORD ATTENTE_FIN_MS = 2000;

// A process handle, closed on every path. `peut_terminer` says whether it was
// opened with the right to end the process: another account's may only be
// looked at.
struct Poignee {
  HANDLE h = nullptr;
  bool peut_terminer = false;
  Poignee() = default;
  Poignee(const Poignee&) = delete;
  Poignee& operator=(const Poignee&) = delete;
  Poignee(Poignee&& autre) noexcept : h(std::exchange(autre.h, nullptr)), peut_terminer(autre.peut_terminer) {}
  Poignee& operator=(Poignee&& autre) noexcept {
    std::swap(h, autre.h);
    std::swap(peut_terminer, autre.peut_terminer);
    return *this;
  }
  ~Poignee() {
    if (h) CloseHandle(h);
  }
  explicit operator bool() const { return h != nullptr; }
};

Poignee _ouvrir(qint64 pid, bool pour_terminer) {
  Poignee poignee;
  // 0 is the idle process and 4 the kernel's; a number beyond a DWORD would
  // wrap into another.
  if (pid <= 4 || pid > static_cast<qint64>((std::numeric_limits<DWORD>::max)())) return poignee;
  const DWORD numero = static_cast<DWORD>(pid);
  constexpr DWORD REGARDER = PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;
  if (pour_terminer) {
    poignee.h = OpenProcess(REGARDER | PROCESS_TERMINATE, FALSE, numero);
    poignee.peut_terminer = poignee.h != nullptr;
  }
  // Looked at without the right to end it: another account's program is still
  // told apart from one that has gone.
  if (!poignee.h) poignee.h = OpenProcess(REGARDER, FALSE, numero);
  if (!poignee.h) poignee.h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, numero);
  return poignee;
}

// The user a token belongs to, in a buffer the SID lives in.
std::vector<unsigned char> _utilisateur_du_jeton(HANDLE processus) {
  HANDLE jeton = nullptr;
  if (!OpenProcessToken(processus, TOKEN_QUERY, &jeton)) return {};
  DWORD taille = 0;
  GetTokenInformation(jeton, TokenUser, nullptr, 0, &taille);
  std::vector<unsigned char> tampon(taille);
  const bool lu = taille > 0 && GetTokenInformation(jeton, TokenUser, tampon.data(), taille, &taille);
  CloseHandle(jeton);
  if (!lu) return {};
  return tampon;
}

std::optional<DWORD> _session(DWORD pid) {
  DWORD session = 0;
  if (!ProcessIdToSessionId(pid, &session)) return std::nullopt;
  return session;
}

// What the handle says of its process; `creation` receives its creation time
// as a FILETIME, which tells it from any later process under its number.
ProcessusWindowsObserve _observer(const Poignee& poignee, quint64* creation) {
  ProcessusWindowsObserve observe;
  DWORD code = 0;
  if (!GetExitCodeProcess(poignee.h, &code)) return observe;
  // A program may end with the code STILL_ACTIVE: the wait tells, where the
  // handle allows it.
  const DWORD attente = WaitForSingleObject(poignee.h, 0);
  if (attente == WAIT_OBJECT_0 || (attente == WAIT_FAILED && code != STILL_ACTIVE)) return observe;
  observe.existe = true;

  std::vector<wchar_t> chemin(32768);
  DWORD longueur = static_cast<DWORD>(chemin.size());
  if (QueryFullProcessImageNameW(poignee.h, 0, chemin.data(), &longueur))
    observe.image = QString::fromWCharArray(chemin.data(), static_cast<qsizetype>(longueur));

  FILETIME debut{}, fin{}, noyau{}, utilisateur{};
  if (GetProcessTimes(poignee.h, &debut, &fin, &noyau, &utilisateur)) {
    const quint64 intervalles = (static_cast<quint64>(debut.dwHighDateTime) << 32) | debut.dwLowDateTime;
    if (creation) *creation = intervalles;
    if (intervalles > 0) observe.demarre_a = secondes_depuis_filetime(intervalles);
  }

  const std::vector<unsigned char> lui = _utilisateur_du_jeton(poignee.h);
  const std::vector<unsigned char> moi = _utilisateur_du_jeton(GetCurrentProcess());
  if (!lui.empty() && !moi.empty())
    observe.meme_compte = EqualSid(reinterpret_cast<const TOKEN_USER*>(lui.data())->User.Sid,
                                   reinterpret_cast<const TOKEN_USER*>(moi.data())->User.Sid) != FALSE;

  const std::optional<DWORD> sa_session = _session(GetProcessId(poignee.h));
  const std::optional<DWORD> ma_session = _session(GetCurrentProcessId());
  if (sa_session && ma_session) observe.meme_session = *sa_session == *ma_session;
  return observe;
}

// The processes of the session whose program file is `nom`.exe.
std::vector<DWORD> _du_meme_nom(const QString& nom) {
  std::vector<DWORD> trouves;
  HANDLE instantane = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (instantane == INVALID_HANDLE_VALUE) return trouves;
  const std::optional<DWORD> ma_session = _session(GetCurrentProcessId());
  PROCESSENTRY32W entree{};
  entree.dwSize = sizeof(entree);
  for (BOOL encore = Process32FirstW(instantane, &entree); encore; encore = Process32NextW(instantane, &entree)) {
    const QString fichier = QString::fromWCharArray(entree.szExeFile);
    if (nom_programme_windows(fichier).compare(nom, Qt::CaseInsensitive) != 0) continue;
    if (_session(entree.th32ProcessID) != ma_session) continue;
    trouves.push_back(entree.th32ProcessID);
  }
  CloseHandle(instantane);
  return trouves;
}

// The verdict, with the handle it was reached through, open for the close.
struct Examen {
  VerdictFermeture verdict = VerdictFermeture::deja_ferme;
  Poignee poignee;
  ProcessusWindowsObserve observe;
  qint64 pid = 0;
  quint64 creation = 0;
  bool plusieurs = false;  // by name alone, more than one process bears it
};

Examen _examiner(const QString& nom, std::optional<qint64> pid, std::optional<qint64> date_analyse,
                 bool pour_terminer) {
  Examen examen;
  if (!pid || *pid <= 0) {
    // By name alone: only the one process of that program in the session,
    // never all of them (every window of a browser, every document).
    const std::vector<DWORD> trouves = _du_meme_nom(nom);
    if (trouves.empty()) return examen;
    if (trouves.size() > 1) {
      examen.plusieurs = true;
      examen.verdict = VerdictFermeture::fermer;
      return examen;
    }
    pid = trouves.front();
  }
  examen.pid = *pid;
  examen.poignee = _ouvrir(*pid, pour_terminer);
  if (!examen.poignee) return examen;
  examen.observe = _observer(examen.poignee, &examen.creation);
  examen.verdict = juger_fermeture_windows(nom, examen.observe, date_analyse);
  return examen;
}

// Ends the checked process through its handle, and gives it a moment to go.
ResultatFermeture _terminer(const Poignee& poignee, const ProcessusAFermer& processus) {
  if (!TerminateProcess(poignee.h, CODE_FERMETURE)) {
    const DWORD erreur = GetLastError();
    // Ended on its own meanwhile: closed, as wanted.
    if (WaitForSingleObject(poignee.h, 0) == WAIT_OBJECT_0) return {};
    return {false, _message_systeme(erreur), std::nullopt};
  }
  if (WaitForSingleObject(poignee.h, ATTENTE_FIN_MS) == WAIT_OBJECT_0) return {};
  // Still there (a driver holds it): the card follows it without blocking.
  return {true, {}, processus};
}

}  // namespace

std::vector<ProcessusGourmand> lister_processus_gourmands(int limite) {
  if (limite <= 0) return {};
  const Execution execution =
      executer_programme_windows(QString::fromLatin1(POWERSHELL_WINDOWS),
                                 {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
                                  commande_liste_windows(QCoreApplication::applicationPid(), limite)},
                                 DELAI_COMMANDE);
  if (!execution.demarre || !execution.termine) return {};
  return lire_liste_windows(execution.sortie, limite);
}

VerdictFermeture examiner_fermeture(const QString& nom, std::optional<qint64> pid, std::optional<qint64> date_analyse) {
  const Examen examen = _examiner(nom, pid, date_analyse, false);
  return examen.verdict;
}

ResultatFermeture fermer_programme(const QString& nom, std::optional<qint64> pid, std::optional<qint64> date_analyse) {
  // Checked and ended through one handle: the number cannot go to another
  // program between the check and the end.
  Examen examen = _examiner(nom, pid, date_analyse, true);
  switch (examen.verdict) {
    case VerdictFermeture::deja_ferme:
      return {};
    case VerdictFermeture::autre_utilisateur:
      return {false, t("action.fermer.autre_compte"), std::nullopt};
    case VerdictFermeture::tient_la_session:
      return {false, t("action.fermer.refus_session"), std::nullopt};
    case VerdictFermeture::fermer:
      break;
  }
  if (examen.plusieurs) return {false, t("action.fermer.plusieurs"), std::nullopt};
  if (!examen.poignee.peut_terminer) return {false, _message_systeme(ERROR_ACCESS_DENIED), std::nullopt};
  return _terminer(examen.poignee, {examen.pid, nom_programme_windows(examen.observe.image), examen.creation});
}

bool programme_encore_la(const ProcessusAFermer& processus) {
  Poignee poignee = _ouvrir(processus.pid, false);
  if (!poignee) return false;
  quint64 creation = 0;
  const ProcessusWindowsObserve observe = _observer(poignee, &creation);
  return observe.existe && creation == processus.demarrage &&
         nom_programme_windows(observe.image).compare(processus.nom, Qt::CaseInsensitive) == 0;
}

ResultatAction forcer_fermeture(const ProcessusAFermer& processus) {
  Poignee poignee = _ouvrir(processus.pid, true);
  if (!poignee) return ResultatAction::reussite();
  quint64 creation = 0;
  const ProcessusWindowsObserve observe = _observer(poignee, &creation);
  if (!observe.existe || creation != processus.demarrage ||
      nom_programme_windows(observe.image).compare(processus.nom, Qt::CaseInsensitive) != 0)
    return ResultatAction::reussite();
  if (!poignee.peut_terminer) return ResultatAction::echec(_message_systeme(ERROR_ACCESS_DENIED));
  if (!TerminateProcess(poignee.h, CODE_FERMETURE)) {
    const DWORD erreur = GetLastError();
    if (WaitForSingleObject(poignee.h, 0) == WAIT_OBJECT_0) return ResultatAction::reussite();
    return ResultatAction::echec(_message_systeme(erreur));
  }
  return ResultatAction::reussite();
}

ResultatAction programmer_redemarrage(int delai_secondes) {
  return resultat_execution(
      executer_programme_windows(QStringLiteral("shutdown.exe"), arguments_redemarrage_windows(delai_secondes),
                                 DELAI_COMMANDE),
      QStringLiteral("shutdown"));
}

ResultatAction annuler_redemarrage() {
  const Execution execution =
      executer_programme_windows(QStringLiteral("shutdown.exe"), arguments_annulation_windows(), DELAI_COMMANDE);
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
  const QString taskmgr = programme_windows(QStringLiteral("taskmgr.exe"));
  return !taskmgr.isEmpty() && _ouvrir_par_le_shell(taskmgr, {}, erreur);
}

VoiePlanAlimentation voie_plan_alimentation() { return VoiePlanAlimentation::directe; }

ResultatAction definir_plan_alimentation_equilibre() {
  return resultat_execution(
      executer_programme_windows(QStringLiteral("powercfg.exe"), arguments_plan_equilibre_windows(), DELAI_COMMANDE),
      QStringLiteral("powercfg"));
}

ResultatAction desactiver_hibernation() {
  // Run with the administrator's consent: the system's own powercfg, never one
  // that the current folder or PATH would give first.
  const QString powercfg = programme_windows(QStringLiteral("powercfg.exe"));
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
