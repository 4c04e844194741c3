// Runs report-only commands: no shell, a time-out, both pipes drained together, the
// C locale, and one time budget shared by every command of the run.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::moteur {

struct ResultatCommande {
  int statut = 0;
  std::string sortie;
  std::string erreur;
};

inline constexpr double DELAI_COMMANDE_DEFAUT = 15.0;

// Seconds that all the commands of one run may take together. The application gives
// the engine 180 seconds; with its 8-second sampling wait and its own reading of the
// machine, 120 seconds of commands leave it a wide margin. SORVANE_BUDGET_COMMANDES
// gives another value (tests that must not wait two minutes).
inline constexpr double BUDGET_COMMANDES = 120.0;

// What is left of the budget; once spent, no command starts any more and every
// caller reads "nothing", that is "not evaluated".
double budget_commandes_restant();
void fixer_budget_commandes(double secondes);

// Full path of an executable file of that name in one of the PATH folders.
std::optional<std::string> trouver_programme(std::string_view nom);
// The reporting tools (smartctl, journalctl, findmnt, the package checkers) and the
// package managers: the system's own first (programme_systeme), so that root's plain
// `su` PATH without /usr/sbin still finds smartctl. The PATH only as a last resort,
// and never for root: what runs for the administrator is never the PATH's.
std::optional<std::string> programme_rapport(std::string_view nom);
bool programme_trouve(std::string_view nom);

// Test programs only. A test program defines this function: its folders of fake
// tools then stand for the system's folders and the PATH alike, and whatever is
// there counts, whoever owns it. The shipped engine does not define it, the weak
// reference stays null, and nothing outside the program (no variable, no file)
// changes what it runs.
std::vector<std::string> dossiers_programmes_essais() __attribute__((weak));

// A program of the system itself, never looked for on the PATH: the first of
// /usr/bin, /usr/sbin, /bin, /sbin holding it, as the resolved path of a file that
// root alone can change, like every folder above it. Nothing otherwise.
std::optional<std::string> programme_systeme(std::string_view nom);

// The program is looked for as programme_rapport says, unless the command names it by its absolute
// path. Nothing when the program cannot be started, overran its time-out or the run's budget
// (then it and everything it started are killed), or when the budget is already spent.
// A non-zero status is a result, not a failure. The command runs with LC_ALL=C: the
// engine reads what it prints, which must not depend on the user's language.
std::optional<ResultatCommande> executer_commande(const std::vector<std::string>& commande,
                                                  double timeout = DELAI_COMMANDE_DEFAUT);

// Several commands, at most `simultanes` at once, started in the list's order, all
// within one time-out (and the run's budget): `fin` gets the index and the result of
// each one that ended, as it ends. At the time-out the ones still running are killed
// with everything they started; those never started are left. Returns how many ended.
std::size_t executer_en_parallele(const std::vector<std::vector<std::string>>& commandes,
                                  std::size_t simultanes, double timeout,
                                  const std::function<void(std::size_t, ResultatCommande&&)>& fin);

}  // namespace sorvane::moteur
