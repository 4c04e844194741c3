/*
 * Turns requests such as listing, closing, restarting or limiting the processor into argument
 * lists, and turns what comes back (/proc text, PowerShell JSON, exit codes) into plain results.
 * An argument list goes to _executer, which runs the command and fills an Execution; _resultat
 * then translates that into success or a message for the user. Process lists come either from a
 * direct scan of a /proc tree or from the text of _commande_liste_windows, whose output
 * _lire_liste_windows parses, so those two must agree on property names. The processor limit is
 * kept in a small JSON file, where an absent file means no recorded limit. The lookup tables are
 * constants built on first use.
 */
#include "actions/actions_systeme_commun.h"

#include "bridge/stockage.h"
#include "common/composants_bureau.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvane {

namespace {

// The length is passed explicitly because a string_view need not end with a null character.
QString _texte(std::string_view texte) { return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())); }

// Only the name is lowered, so the table's entries must already be in lower case. The whole name
// must match: "Explorer" is excluded, "explorer2" is not.
bool _exclu_windows(const QString& nom) {
  const QString minuscule = nom.toLower();
  return std::any_of(std::begin(EXCLUS_FERMETURE), std::end(EXCLUS_FERMETURE),
                     [&](std::string_view exclu) { return minuscule == _texte(exclu); });
}

// A file that cannot be opened and an empty one give the same empty result, so callers cannot tell
// them apart.
QByteArray _lire_fichier(const QString& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) return {};
  return fichier.readAll();
}

// Short enough to stand between parentheses under a failure message.
QString _premiere_ligne(const QByteArray& texte) {
  // The first trim drops leading blank lines, which would otherwise be taken as an empty first
  // line; the second removes the carriage return that a Windows line ending leaves behind.
  const QString ligne = QString::fromLocal8Bit(texte).trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
  return ligne.left(200);
}

// Adding 59 before the whole division rounds up: 60 gives 1, 61 gives 120 / 60 = 2. Zero and
// negative delays still give one minute.
int _minutes_arrondies(int delai_secondes) { return std::max(1, (std::max(0, delai_secondes) + 59) / 60); }

}  // namespace

// The match is exact and case-sensitive, and the first entry with the key wins.
std::optional<QString> chercher(std::span<const CoupleTexte> table, const QString& cle) {
  for (const auto& [c, valeur] : table)
    if (_texte(c) == cle) return _texte(valeur);
  return std::nullopt;
}

const std::vector<QStringList>& _moniteurs_linux() {
  // Order is preference: the graphical monitors come first, and htop in a terminal is the last
  // resort.
  static const std::vector<QStringList> moniteurs = {
      {QStringLiteral("gnome-system-monitor")},
      {QStringLiteral("plasma-systemmonitor")},
      {QStringLiteral("ksysguard")},
      {QStringLiteral("xfce4-taskmanager")},
      {QStringLiteral("mate-system-monitor")},
      {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e"), QStringLiteral("htop")},
  };
  return moniteurs;
}

const std::vector<QStringList>& _reglages_energie_linux() {
  static const std::vector<QStringList> reglages = {
      {QStringLiteral("gnome-control-center"), QStringLiteral("power")},
      {QStringLiteral("systemsettings5"), QStringLiteral("kcm_powerdevilprofilesconfig")},
      {QStringLiteral("xfce4-power-manager-settings")},
      {QStringLiteral("mate-power-preferences")},
  };
  return reglages;
}

std::vector<QStringList> _commandes_presentes(const std::vector<QStringList>& commandes,
                                              const std::function<QString(const QString&)>& trouver) {
  std::vector<QStringList> presentes;
  for (const QStringList& commande : commandes) {
    // An empty entry has no program, and first() on an empty list is not allowed.
    if (commande.isEmpty()) continue;
    const QString chemin = trouver(commande.first());
    if (chemin.isEmpty()) continue;
    const qsizetype e = commande.indexOf(QStringLiteral("-e"));
    // Position 0 is the program itself, so only a later "-e" counts, and a word must follow it
    // before it can be read. For {x-terminal-emulator, -e, htop}, e is 1 and htop is looked up; if
    // it is absent the entry is dropped although the terminal exists.
    if (e > 0 && e + 1 < commande.size() && trouver(commande.at(e + 1)).isEmpty()) continue;
    QStringList complete = commande;
    complete.first() = chemin;
    presentes.push_back(complete);
  }
  return presentes;
}

std::optional<QString> _nom_depuis_stat(const QString& stat) {
  // A process name may itself contain parentheses, so the last ")" ends it: "42 (a (b) c) S 1"
  // gives "a (b) c".
  const qsizetype fin = stat.lastIndexOf(QLatin1Char(')'));
  if (fin < 0) return std::nullopt;
  const qsizetype debut = stat.indexOf(QLatin1Char('('));
  // A "(" found only after the last ")" would make the length below negative.
  if (debut < 0 || debut > fin) return std::nullopt;
  return stat.mid(debut + 1, fin - debut - 1);
}

qint64 _mo_depuis_status(const QString& status) {
  for (const QString& ligne : status.split(QLatin1Char('\n'))) {
    if (!ligne.startsWith(QLatin1String("VmRSS:"))) continue;
    // The value is padded with tabs and spaces; collapsing them puts the number at index 1.
    // "VmRSS:   204800 kB" gives 204800, then 200 after the division. Anything under 1024 kB gives
    // 0, which the listing leaves out.
    const QStringList champs = ligne.simplified().split(QLatin1Char(' '));
    if (champs.size() < 2) return 0;
    bool nombre = false;
    const qint64 kio = champs.at(1).toLongLong(&nombre);
    return nombre && kio > 0 ? kio / 1024 : 0;
  }
  return 0;
}

std::vector<ProcessusGourmand> _lister_processus_gourmands_linux(const QString& racine_proc, qint64 pid_application,
                                                                 int limite) {
  std::vector<ProcessusGourmand> gourmands;
  // Returning here also protects the cast to an unsigned size at the end, where a negative limit
  // would become huge.
  if (limite <= 0) return gourmands;
  // /proc lists processes by number; a fixture tree is put in that order too,
  // which the stable sort below keeps for equal sizes.
  std::vector<qint64> pids;
  for (const QString& entree : QDir(racine_proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
    bool nombre = false;
    const qint64 pid = entree.toLongLong(&nombre);
    // toLongLong alone also accepts a sign or surrounding spaces, so the digits are checked too.
    // This keeps out entries such as "self" or "+12" that are not process directories.
    if (nombre && std::all_of(entree.begin(), entree.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
      pids.push_back(pid);
  }
  std::sort(pids.begin(), pids.end());
  for (const qint64 pid : pids) {
    if (pid == pid_application) continue;
    const QString dossier = racine_proc + QLatin1Char('/') + QString::number(pid);
    QFile stat(dossier + QStringLiteral("/stat"));
    QFile status(dossier + QStringLiteral("/status"));
    // A process can end between the directory listing and this read; it is then skipped and the
    // scan goes on.
    if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly)) continue;
    const auto nom = _nom_depuis_stat(QString::fromUtf8(stat.readAll()));
    if (!nom || sorvane::trouver_fantome(nom->toStdString())) continue;
    const qint64 mo = _mo_depuis_status(QString::fromUtf8(status.readAll()));
    if (mo > 0) gourmands.push_back({*nom, pid, mo});
  }
  std::stable_sort(gourmands.begin(), gourmands.end(),
                   [](const ProcessusGourmand& a, const ProcessusGourmand& b) { return a.mo > b.mo; });
  // The cut comes after the sort, so it is the smallest programs that are dropped.
  if (gourmands.size() > static_cast<std::size_t>(limite)) gourmands.resize(static_cast<std::size_t>(limite));
  return gourmands;
}

QString _commande_liste_windows(qint64 pid_application, int limite) {
  // With a limit of 5 and the seven excluded names, the command asks for 12. The sum is made in 64
  // bits so that a very large limit cannot overflow.
  const auto demandes = static_cast<qint64>(std::max(0, limite)) + static_cast<qint64>(std::size(EXCLUS_FERMETURE));
  // The window handle test keeps only processes that have a main window. ProcessName, Id and Mo
  // are the keys _lire_liste_windows looks up, so renaming one here means renaming it there.
  return QStringLiteral(
             "Get-Process | Where-Object { $_.MainWindowHandle -ne 0 -and $_.Id -ne %1 } | "
             "Sort-Object WorkingSet64 -Descending | Select-Object -First %2 ProcessName, Id, "
             "@{n='Mo';e={[math]::Round($_.WorkingSet64/1MB,0)}} | ConvertTo-Json")
      .arg(pid_application)
      .arg(demandes);
}

namespace {

// A missing or non-numeric value becomes 0 instead of throwing, which get() would do on the wrong
// type.
qint64 _entier_ou_zero(const nlohmann::json& objet, const char* cle) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end()) return 0;
  if (valeur->is_number_integer()) return valeur->get<qint64>();
  if (valeur->is_number_float()) {
    const double d = valeur->get<double>();
    // The bound lies just under 2^53, up to which a double holds every whole number exactly, and
    // it keeps llround within range.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return 0;
    return static_cast<qint64>(std::llround(d));
  }
  return 0;
}

}  // namespace

std::vector<ProcessusGourmand> _lire_liste_windows(const QByteArray& sortie, int limite) {
  std::vector<ProcessusGourmand> gourmands;
  if (limite <= 0) return gourmands;
  // The console's code page is not UTF-8: replace what is not, so that one odd
  // process name spoils only itself and not the whole list.
  const std::string texte = QString::fromUtf8(sortie).trimmed().toStdString();
  if (texte.empty()) return gourmands;
  // With exceptions turned off, malformed text gives a discarded value, tested on the next line.
  nlohmann::json lu = nlohmann::json::parse(texte, nullptr, false);
  if (lu.is_discarded()) return gourmands;
  // ConvertTo-Json writes a single process as a bare object; wrapping it lets the loop below
  // handle both forms.
  if (lu.is_object()) lu = nlohmann::json::array({lu});
  if (!lu.is_array()) return gourmands;
  for (const auto& element : lu) {
    if (!element.is_object()) continue;
    const auto nom = element.find("ProcessName");
    const QString texte_nom =
        nom != element.end() && nom->is_string() ? QString::fromStdString(nom->get<std::string>()) : QString{};
    if (_exclu_windows(texte_nom)) continue;
    gourmands.push_back({texte_nom, _entier_ou_zero(element, "Id"), _entier_ou_zero(element, "Mo")});
    // PowerShell has already sorted by memory, so stopping at the limit keeps the largest.
    // Excluded names were skipped before this count and do not use up places.
    if (gourmands.size() == static_cast<std::size_t>(limite)) break;
  }
  return gourmands;
}

bool _pid_signalable(qint64 pid) {
  // As an example of wrapping, 4294967295 cast to a 32-bit pid_t becomes -1, which kill() takes as
  // every process the caller may signal.
  return pid > 0 && pid <= static_cast<qint64>(std::numeric_limits<std::int32_t>::max());
}

QStringList _arguments_taskkill(const QString& nom, std::optional<qint64> pid) {
  // A number of zero or less is treated as absent and falls back to the name. The extension is
  // added there because ProcessName in the listing comes without it.
  if (pid && *pid > 0) return {QStringLiteral("/PID"), QString::number(*pid), QStringLiteral("/F")};
  return {QStringLiteral("/IM"), nom + QStringLiteral(".exe"), QStringLiteral("/F")};
}

QStringList _arguments_redemarrage_linux(int delai_secondes) {
  return {QStringLiteral("-r"), QStringLiteral("+%1").arg(_minutes_arrondies(delai_secondes))};
}

QStringList _arguments_annulation_linux() { return {QStringLiteral("-c")}; }

QStringList _arguments_redemarrage_windows(int delai_secondes) {
  // Windows takes seconds, so nothing is rounded here, unlike the Linux form; a negative delay
  // becomes 0.
  return {QStringLiteral("/r"), QStringLiteral("/t"), QString::number(std::max(0, delai_secondes))};
}

QStringList _arguments_annulation_windows() { return {QStringLiteral("/a")}; }

namespace {

// The views point at string literals, which live as long as the program. Both program lists are in
// order of preference.
struct Navigateur {
  std::string_view prefixe;
  std::vector<std::string_view> linux;
  std::vector<std::string_view> windows;
};

// Chromium understands chrome:// as well; Chrome comes first because the
// address is Chrome's own.
const std::vector<Navigateur>& _navigateurs() {
  static const std::vector<Navigateur> navigateurs = {
      {"chrome://", {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"}, {"chrome.exe"}},
      {"edge://",
       {"microsoft-edge", "microsoft-edge-stable", "microsoft-edge-beta", "microsoft-edge-dev"},
       {"msedge.exe"}},
      {"brave://", {"brave-browser", "brave", "brave-browser-stable"}, {"brave.exe"}},
      {"vivaldi://", {"vivaldi", "vivaldi-stable"}, {"vivaldi.exe"}},
      {"opera://", {"opera"}, {"opera.exe"}},
      {"about:", {"firefox", "firefox-esr"}, {"firefox.exe"}},
  };
  return navigateurs;
}

const Navigateur* _navigateur_de(const QString& adresse) {
  for (const auto& navigateur : _navigateurs())
    if (adresse.startsWith(_texte(navigateur.prefixe), Qt::CaseInsensitive)) return &navigateur;
  return nullptr;
}

}  // namespace

bool _adresse_interne_navigateur(const QString& adresse) { return _navigateur_de(adresse) != nullptr; }

QStringList _programmes_navigateur(const QString& adresse, bool pour_windows) {
  QStringList programmes;
  if (const Navigateur* navigateur = _navigateur_de(adresse))
    for (std::string_view programme : pour_windows ? navigateur->windows : navigateur->linux)
      programmes << _texte(programme);
  return programmes;
}

QStringList _arguments_plan_equilibre_windows() {
  return {QStringLiteral("/setactive"), QStringLiteral("SCHEME_BALANCED")};
}

// The order matters: the first two runs only store the value in the current plan, and activating
// that plan again applies it. The percentage is clamped first, so 120 is written as 100.
std::vector<QStringList> _commandes_limite_cpu_windows(int pourcentage) {
  const QString valeur = QString::number(borner_limite_cpu(pourcentage));
  const QStringList reglage = {QStringLiteral("SCHEME_CURRENT"), QStringLiteral("SUB_PROCESSOR"),
                               QStringLiteral("PROCTHROTTLEMAX"), valeur};
  return {
      QStringList{QStringLiteral("/setacvalueindex")} + reglage,
      QStringList{QStringLiteral("/setdcvalueindex")} + reglage,
      {QStringLiteral("/setactive"), QStringLiteral("SCHEME_CURRENT")},
  };
}

QStringList _arguments_hibernation_windows() { return {QStringLiteral("/hibernate"), QStringLiteral("off")}; }

// Masking makes a unit impossible to start, even by hand or as a dependency of another, which
// merely disabling it would not do.
QStringList _arguments_hibernation_linux() {
  return {QStringLiteral("systemctl"), QStringLiteral("mask"), QStringLiteral("hibernate.target"),
          QStringLiteral("hybrid-sleep.target"), QStringLiteral("suspend-then-hibernate.target")};
}

// An unset or different session type falls through to false, so gnome-shell holds the session only
// when the type is exactly "wayland".
bool porte_la_session(const QString& nom, const QString& type_session) {
  if (nom == QLatin1String("Xorg") || nom == QLatin1String("Xwayland")) return true;
  // Under X11 these only draw the desktop and come back; under Wayland they are
  // the display server itself.
  if (type_session == QLatin1String("wayland"))
    return nom == QLatin1String("gnome-shell") || nom == QLatin1String("kwin_wayland");
  return false;
}

bool porte_la_session(const QString& nom) { return porte_la_session(nom, qEnvironmentVariable("XDG_SESSION_TYPE")); }

// std::clamp requires its lower bound not to exceed the upper, so PLANCHER_LIMITE_CPU must stay at
// 100 or below.
int borner_limite_cpu(int pourcentage) { return std::clamp(pourcentage, PLANCHER_LIMITE_CPU, 100); }

QString _chemin_limite_cpu() { return QDir(dossier_donnees()).filePath(QStringLiteral("limite_cpu.json")); }

QByteArray _contenu_limite_cpu(int pourcentage) {
  // The JSON is written by hand; its key must remain the one _lire_limite_cpu searches for.
  return QByteArrayLiteral("{\"pourcentage\": ") + QByteArray::number(pourcentage) + '}';
}

void _enregistrer_limite_cpu(const QString& chemin, int pourcentage) {
  // A limit of 100 restricts nothing, so it is recorded as the absence of a file, which reads back
  // as none.
  if (pourcentage >= 100) {
    QFile::remove(chemin);
    return;
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so an interrupted
  // write leaves the previous record whole.
  QSaveFile fichier(chemin);
  if (!fichier.open(QIODevice::WriteOnly)) return;
  fichier.write(_contenu_limite_cpu(pourcentage));
  fichier.commit();
}

std::optional<int> _lire_limite_cpu(const QString& chemin) {
  if (!QFile::exists(chemin)) return std::nullopt;
  // An unreadable file arrives here as empty text, which fails to parse and is rejected by the
  // object test below.
  const nlohmann::json lu = nlohmann::json::parse(_lire_fichier(chemin).toStdString(), nullptr, false);
  if (!lu.is_object()) return std::nullopt;
  const auto valeur = lu.find("pourcentage");
  if (valeur == lu.end() || !valeur->is_number_integer()) return std::nullopt;
  // Reading 64 bits before narrowing keeps a value such as 4294967371 from wrapping round to 75.
  // The range check does not clamp to a valid limit: 250 is returned as it is.
  const auto pourcentage = valeur->get<std::int64_t>();
  if (pourcentage == 0 || pourcentage < std::numeric_limits<int>::min() ||
      pourcentage > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(pourcentage);
}

// Blocks the calling thread. The delay is granted once for starting and again for running, with up
// to one more second after a kill, so 10 seconds can become about 21.
Execution _executer(const QString& programme, const QStringList& arguments, std::chrono::milliseconds delai,
                    const std::function<void(QProcess&)>& preparer) {
  Execution execution;
  QProcess processus;
  processus.setProgram(programme);
  processus.setArguments(arguments);
  // A command that tries to read input meets end of file at once instead of waiting for someone to
  // type.
  processus.setStandardInputFile(QProcess::nullDevice());
  // Called after the settings above and before the start, so it can override them.
  if (preparer) preparer(processus);
  processus.start();
  if (!processus.waitForStarted(static_cast<int>(delai.count()))) {
    execution.erreur_demarrage = programme + QStringLiteral(" : ") + processus.errorString();
    return execution;
  }
  execution.demarre = true;
  execution.termine = processus.waitForFinished(static_cast<int>(delai.count()));
  if (!execution.termine) {
    processus.kill();
    // Gives the killed process a moment to be collected; whatever it wrote before the time-out is
    // still read below.
    processus.waitForFinished(1000);
  }
  execution.sortie = processus.readAllStandardOutput();
  execution.erreurs = processus.readAllStandardError();
  // A crash is recorded as -1, which _resultat words differently from an ordinary exit code. A run
  // that timed out keeps the default -1.
  if (execution.termine) execution.code = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
  return execution;
}

// The tests go in this order because the exit code means something only once the program has
// started and ended. A run that exits with 3 and writes no error text gives the program's name
// followed by "code de sortie 3".
ResultatAction _resultat(const Execution& execution, const QString& programme) {
  if (!execution.demarre) return ResultatAction::echec(execution.erreur_demarrage);
  if (!execution.termine) return ResultatAction::echec(programme + QStringLiteral(" ne répond pas"));
  if (execution.code == 0) return ResultatAction::reussite();
  const QString ligne = _premiere_ligne(execution.erreurs);
  if (!ligne.isEmpty()) return ResultatAction::echec(ligne);
  return ResultatAction::echec(execution.code < 0
                                   ? programme + QStringLiteral(" s'est arrêté brutalement")
                                   : programme + QStringLiteral(" : code de sortie %1").arg(execution.code));
}

}  // namespace sorvane
