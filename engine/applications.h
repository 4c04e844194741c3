// Applications as the person sees them: the processes of one program gathered
// (a browser's renderers, an Electron application's helpers), judged together
// over the sampling wait.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "constats.h"
#include "echantillon.h"
#include "regle_navigateur.h"

namespace sorvane::moteur {

// An application holding this much of one processor, all its processes
// together: the bar R1 sets for a program nobody knows.
inline constexpr double SEUIL_APPLICATION_PCT = 45.0;
// An application holding this share of the working memory: where a browser
// alone is already worth a word.
inline constexpr double SEUIL_APPLICATION_MEMOIRE_PCT = 30.0;
// Where one process is an application, R1 already speaks of it.
inline constexpr int NB_PROCESSUS_MIN = 2;
// The per-application list of the report: what did something during the
// analysis, processor above this share or memory from this size on.
inline constexpr std::size_t NB_APPLICATIONS_MAX = 10;
inline constexpr double PCT_APPLICATION_LISTEE = 0.5;
inline constexpr double GO_APPLICATION_LISTEE = 0.01;

// One process of the account, as the grouping needs it.
struct ProcessusCompte {
  int pid = 0;
  int ppid = 0;
  std::string nom;       // the kernel's short name
  std::string groupe;    // its cgroup, "/user.slice/…/app.slice/app-gnome-firefox\x2desr-4567.scope"
  std::string programme; // the program file, where the grouping needs it
  long long rss_ko = 0;
};

// A desktop entry's name in the run's language and its icon.
struct EntreeApplication {
  std::string nom;
  std::string icone;
};

struct MesureApplication {
  std::string nom;     // for a person: the desktop entry's Name, else the id
  std::string id;      // the desktop id, or the program file's name
  std::string unite;   // its systemd unit; empty when grouped by program file
  int pid = 0;         // the main process: the one the others descend from
  std::string nom_processus;
  int nb_processus = 0;
  double pct_un_coeur = 0.0;  // 1 place
  double memoire_go = 0.0;    // 2 places
  std::string icone;
  std::vector<int> pids;  // every process of it, the main one included
  // A browser's loaded pages, as R10 counted them: the tabs that close with it.
  std::optional<int> onglets;
};

// The unit a process runs in when its desktop started it as an application
// ("app-….scope" or "app-….service", the last part of its cgroup); empty
// otherwise.
std::string unite_application(const std::string& groupe);

// Gathers the processes by their application's unit, or, without one, by
// program file under their topmost ancestor running the same file. The
// processor share is the sum of the measured processes'; the memory is the
// group's own count when `memoire_groupe` tells it, else the processes' RSS.
std::vector<MesureApplication> regrouper_applications(
    const std::vector<ProcessusCompte>& processus, const std::vector<MesureProcessus>& mesures,
    const std::function<std::optional<long long>(const std::string& groupe)>& memoire_groupe,
    const std::function<EntreeApplication(const std::string& id)>& entree);

// Findings for applications of several processes past a threshold, except
// where an R1 finding already names one of their processes, whichever.
std::vector<Constat> juger_applications(const std::vector<MesureApplication>& applications,
                                        double ram_totale, const std::vector<Constat>& anterieurs);

// The menu's own entry for an id (<id>.desktop) in the user's, then the
// system's, then flatpak's folders; nothing for an id that is not a plain name.
std::optional<EntreeApplication> entree_du_menu(const std::string& id);
// The same, else the entry whose program is the file `id` names.
EntreeApplication entree_application(const std::string& id);

// The probes: the account's processes (every human account's for the
// administrator), and a cgroup's memory.current.
std::vector<ProcessusCompte> lire_processus_compte();
// The same, from the processes a snapshot found, each with its folder's owner.
std::vector<ProcessusCompte> lire_processus_compte(const Instantane& vus);
std::optional<long long> memoire_du_groupe(const std::string& groupe);

namespace detail {
// What the grouping takes of /proc/<pid>/stat: name, parent and RSS (pages of
// `page_ko` kB); nothing for a line it cannot read. And the unified
// hierarchy's line of /proc/<pid>/cgroup.
struct StatProcessus {
  std::string nom;
  int ppid = 0;
  long long rss_ko = 0;
};
std::optional<StatProcessus> _lire_stat(std::string_view stat, long long page_ko);
std::string _groupe_unifie(std::string_view cgroup);
}  // namespace detail

struct ResultatApplications {
  std::vector<MesureApplication> applications;  // most processor first, at most NB_APPLICATIONS_MAX
  std::vector<Constat> constats;
};
// Gives each browser among the applications the pages R10 counted for it.
void compter_onglets(std::vector<MesureApplication>& applications, const std::vector<MesureNavigateur>& navigateurs);

ResultatApplications regle_applications(const std::vector<MesureProcessus>& mesures, double ram_totale,
                                        const std::vector<Constat>& anterieurs,
                                        const std::vector<MesureNavigateur>& navigateurs = {},
                                        const Instantane* vus = nullptr);

}  // namespace sorvane::moteur
