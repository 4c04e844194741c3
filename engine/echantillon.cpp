#include "echantillon.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>

#include "common/composants_bureau.h"
#include "common/lecture.h"
#include "echantillon_detail.h"
#include "bornes.h"
#include "nombres.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

long _clk_tck() {
  const long ticks = ::sysconf(_SC_CLK_TCK);
  return ticks > 0 ? ticks : 100;
}

}  // namespace

namespace detail {

std::optional<TempsProcessus> _analyser_stat_complet(std::string_view ligne) {
  const std::size_t fermante = ligne.rfind(')');
  if (fermante == std::string_view::npos || fermante + 2 > ligne.size()) return std::nullopt;
  // Words after the name: 2 is the parent (field 4), 7 the flags (9), 12 and
  // 13 utime and stime (14, 15), 14 and 15 the children's (16, 17), 20 the
  // start time (22), 22 the resident pages (24). Walked in place: this runs
  // for every process, twice per analysis.
  std::string_view reste = ligne.substr(fermante + 2);
  std::array<std::string_view, 22> mots_lus;
  std::size_t rang = 0;
  while (rang < mots_lus.size()) {
    const auto debut = reste.find_first_not_of(" \t\n\r\f\v");
    if (debut == std::string_view::npos) break;
    reste.remove_prefix(debut);
    const auto fin = std::min(reste.find_first_of(" \t\n\r\f\v"), reste.size());
    mots_lus[rang++] = reste.substr(0, fin);
    reste.remove_prefix(fin);
  }
  if (rang < 13) return std::nullopt;
  const auto utime = lire_entier(mots_lus[11]);
  const auto stime = lire_entier(mots_lus[12]);
  // The kernel writes unsigned counts: a sign or a sum past the type is not its line.
  if (!utime || !stime || *utime < 0 || *stime < 0 ||
      *utime > std::numeric_limits<long long>::max() - *stime)
    return std::nullopt;
  TempsProcessus t;
  // A ")" without its "(" still gives the times, under an empty name.
  t.nom = utf8_propre(nom_dans_stat(ligne).value_or(""));
  t.ticks = *utime + *stime;
  // What older or odd lines lack stays unknown; the times above suffice.
  if (const auto parent = lire_entier(mots_lus[1]); parent && *parent >= 0 && *parent <= 0x7fffffff)
    t.parent = static_cast<int>(*parent);
  if (const auto drapeaux = lire_entier(mots_lus[6]); drapeaux && *drapeaux >= 0)
    t.noyau = (*drapeaux & DRAPEAU_FIL_NOYAU) != 0;
  if (rang >= 15) {
    const auto cutime = lire_entier(mots_lus[13]);
    const auto cstime = lire_entier(mots_lus[14]);
    if (cutime && cstime && *cutime >= 0 && *cstime >= 0 &&
        *cutime <= std::numeric_limits<long long>::max() - *cstime)
      t.ticks_enfants = *cutime + *cstime;
  }
  if (rang >= 20)
    if (const auto demarrage = lire_entier(mots_lus[19]); demarrage && *demarrage >= 0) t.demarrage = *demarrage;
  if (rang >= 22)
    if (const auto pages = lire_entier(mots_lus[21])) t.pages_residentes = std::clamp(*pages, 0LL, 1LL << 40);
  return t;
}

std::optional<std::pair<std::string, long long>> _analyser_stat(std::string_view ligne) {
  auto t = _analyser_stat_complet(ligne);
  if (!t) return std::nullopt;
  return std::make_pair(std::move(t->nom), t->ticks);
}

double pct_de_ticks(long long ticks, double secondes_ecoulees, long clk_tck) {
  return static_cast<double>(ticks) / static_cast<double>(std::max(clk_tck, 1L)) /
         std::max(secondes_ecoulees, 0.1) * 100.0;
}

std::optional<TempsMachine> _analyser_stat_machine(std::string_view proc_stat) {
  const auto premiere = lignes(proc_stat);
  if (premiere.empty()) return std::nullopt;
  const auto champs = mots(premiere.front());
  // user nice system idle, then iowait irq softirq steal on any kernel since 2.6.11;
  // guest and guest_nice, after them, are already counted in user and nice.
  if (champs.size() < 5 || champs[0] != "cpu") return std::nullopt;
  TempsMachine temps;
  for (std::size_t i = 1; i < champs.size() && i <= 8; ++i) {
    const auto valeur = lire_entier(champs[i]);
    if (!valeur || *valeur < 0 || *valeur > std::numeric_limits<long long>::max() - temps.total)
      return std::nullopt;
    temps.total += *valeur;
    if (i != 4 && i != 5) temps.occupe += *valeur;  // idle, iowait
    if (i <= 3) temps.processus += *valeur;         // user, nice, system
  }
  return temps;
}

std::optional<TempsMachine> _lire_stat_machine(const std::string& chemin) {
  // One line of 11 numbers; a read of the head spares the interrupt counters.
  std::array<char, 512> tampon{};
  // Never waited on: a fifo in its place is no file of the kernel's.
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat infos {};
  const ssize_t lu = ::fstat(fd, &infos) == 0 && S_ISREG(infos.st_mode)
                         ? ::read(fd, tampon.data(), tampon.size())
                         : -1;
  ::close(fd);
  if (lu <= 0) return std::nullopt;
  const std::string_view tete(tampon.data(), static_cast<std::size_t>(lu));
  // A first line longer than the head is no aggregate line.
  if (tete.find('\n') == std::string_view::npos) return std::nullopt;
  return _analyser_stat_machine(tete);
}

FichiersStat::~FichiersStat() {
  for (const auto& [pid, fd] : ouverts) ::close(fd);
}

std::size_t _fichiers_gardables() {
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY) return 0;
  // The journal's and the package check's commands, the report's files and
  // the libraries' own descriptors come after the sampling: a margin for them.
  constexpr rlim_t RESERVE = 128;
  return limite.rlim_cur > RESERVE ? static_cast<std::size_t>(limite.rlim_cur - RESERVE) : 0;
}

Instantane _echantillon_cpu(const std::string& dossier_proc, const OptionsInstantane& options) {
  Instantane instantane;
  // Every path below is opened from the folder itself: one lookup of it.
  const int dossier_fd = ::open(dossier_proc.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dossier_fd < 0) return instantane;
  DIR* dossier = ::fdopendir(dossier_fd);
  if (dossier == nullptr) {
    ::close(dossier_fd);
    return instantane;
  }
  std::vector<int> pids;
  while (const dirent* entree = ::readdir(dossier)) {
    const std::string_view nom(entree->d_name);
    if (nom.empty() || !std::all_of(nom.begin(), nom.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const auto pid = lire_entier(nom);
    if (pid && *pid <= 0x7fffffff) pids.push_back(static_cast<int>(*pid));
  }
  std::sort(pids.begin(), pids.end());

  instantane.reserve(pids.size());
  const std::size_t gardables = options.garder != nullptr ? _fichiers_gardables() : 0;
  if (options.garder != nullptr) options.garder->ouverts.reserve(std::min(gardables, pids.size()));
  std::size_t deja_ouvert = 0;  // walks the kept files beside the pids, both increasing
  std::array<char, 1024> tampon{};
  std::array<char, 32> chemin{};
  std::array<char, 4096> cible{};
  for (const int pid : pids) {
    ssize_t lu = -1;
    if (options.relire != nullptr) {
      const auto& ouverts = options.relire->ouverts;
      while (deja_ouvert < ouverts.size() && ouverts[deja_ouvert].first < pid) ++deja_ouvert;
      // A file of the process that had this number: an error when it has ended
      // since, whoever holds the number now.
      if (deja_ouvert < ouverts.size() && ouverts[deja_ouvert].first == pid)
        lu = ::pread(ouverts[deja_ouvert].second, tampon.data(), tampon.size(), 0);
    }
    if (lu <= 0) {
      std::snprintf(chemin.data(), chemin.size(), "%d/stat", pid);
      const int fd = ::openat(dossier_fd, chemin.data(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;  // ended since the listing
      lu = ::read(fd, tampon.data(), tampon.size());
      if (lu > 0 && options.garder != nullptr && options.garder->ouverts.size() < gardables)
        options.garder->ouverts.emplace_back(pid, fd);
      else
        ::close(fd);
    }
    if (lu <= 0) continue;
    auto analyse = _analyser_stat_complet(std::string_view(tampon.data(), static_cast<std::size_t>(lu)));
    if (!analyse) continue;
    analyse->pid = pid;
    if (options.details) {
      std::snprintf(chemin.data(), chemin.size(), "%d", pid);
      struct stat infos {};
      if (::fstatat(dossier_fd, chemin.data(), &infos, 0) == 0) analyse->proprietaire = infos.st_uid;
      std::snprintf(chemin.data(), chemin.size(), "%d/exe", pid);
      const ssize_t n = analyse->noyau ? -1 : ::readlinkat(dossier_fd, chemin.data(), cible.data(), cible.size());
      if (n > 0) analyse->programme.emplace(cible.data(), static_cast<std::size_t>(n));
    }
    instantane.push_back(std::move(*analyse));
  }
  ::closedir(dossier);
  return instantane;
}

}  // namespace detail

namespace {

// The entry of `a` under the number of `apres` that is the same process:
// nullptr for one born since, under a new number or a reused one.
const TempsProcessus* meme_dans(const Instantane& a, const TempsProcessus& apres) {
  const auto avant = std::lower_bound(a.begin(), a.end(), apres.pid,
                                      [](const TempsProcessus& t, int pid) { return t.pid < pid; });
  if (avant == a.end() || avant->pid != apres.pid) return nullptr;
  if (avant->demarrage >= 0 && apres.demarrage >= 0 && avant->demarrage != apres.demarrage) return nullptr;
  return &*avant;
}

// The ticks of `apres` within the wait, or nothing when they cannot be told.
std::optional<long long> ticks_pendant(const Instantane& a, const TempsProcessus& apres,
                                       std::optional<long long> debut_a) {
  if (const TempsProcessus* avant = meme_dans(a, apres)) return std::max(apres.ticks - avant->ticks, 0LL);
  // Started after the first snapshot was begun: every tick it has is the wait's.
  if (debut_a && apres.demarrage >= *debut_a) return apres.ticks;
  return std::nullopt;
}

}  // namespace

std::vector<MesureProcessus> calculer_mesures(const Instantane& a, const Instantane& b,
                                              double secondes_ecoulees, long clk_tck,
                                              int coeurs, std::optional<long long> debut_a) {
  std::vector<MesureProcessus> mesures;
  for (const auto& apres : b) {
    const auto ticks = ticks_pendant(a, apres, debut_a);
    if (!ticks) continue;
    const double pct = arrondir(detail::pct_de_ticks(*ticks, secondes_ecoulees, clk_tck), 1);
    if (pct > 0.5)
      mesures.push_back(MesureProcessus{apres.nom, apres.pid, pct,
                                        arrondir(pct / std::max(coeurs, 1), 1), apres.noyau});
  }
  std::stable_sort(mesures.begin(), mesures.end(), [](const auto& x, const auto& y) {
    return x.pct_un_coeur > y.pct_un_coeur;
  });
  return mesures;
}

ProgrammesTermines calculer_termines(const Instantane& a, const Instantane& b, double secondes_ecoulees,
                                     long clk_tck, std::optional<long long> debut_a) {
  ProgrammesTermines termines;
  long long mesures = 0;
  for (const auto& apres : b)
    if (const auto ticks = ticks_pendant(a, apres, debut_a)) mesures = somme_bornee(mesures, *ticks);
  termines.pct_processus_mesures = detail::pct_de_ticks(mesures, secondes_ecoulees, clk_tck);
  // What each parent present at both ends collected, less what the programs
  // below it at the start, and gone since, had already used before the wait:
  // a child's ended children come up with it.
  const auto present = [&](const TempsProcessus& avant) {
    const auto encore = std::lower_bound(b.begin(), b.end(), avant.pid,
                                         [](const TempsProcessus& t, int pid) { return t.pid < pid; });
    return encore != b.end() && encore->pid == avant.pid &&
           (avant.demarrage < 0 || encore->demarrage < 0 || encore->demarrage == avant.demarrage);
  };
  const auto dans_a = [&](int pid) -> const TempsProcessus* {
    const auto t = std::lower_bound(a.begin(), a.end(), pid, [](const TempsProcessus& x, int p) { return x.pid < p; });
    return t != a.end() && t->pid == pid ? &*t : nullptr;
  };
  std::map<int, long long> deja_comptes;
  for (const auto& avant : a) {
    if (avant.parent <= 0 || present(avant)) continue;
    int ancetre = avant.parent;
    // A bounded climb: parent numbers read at different moments may loop.
    for (int pas = 0; pas < 64; ++pas) {
      const TempsProcessus* parent = dans_a(ancetre);
      if (parent == nullptr || present(*parent) || parent->parent <= 0) break;
      ancetre = parent->parent;
    }
    deja_comptes[ancetre] = somme_bornee(deja_comptes[ancetre], somme_bornee(avant.ticks, avant.ticks_enfants));
  }
  long long total = 0;
  for (const auto& apres : b) {
    const TempsProcessus* avant = meme_dans(a, apres);
    if (avant == nullptr) continue;
    long long recueillis = apres.ticks_enfants - avant->ticks_enfants;
    if (const auto d = deja_comptes.find(apres.pid); d != deja_comptes.end()) recueillis -= d->second;
    if (recueillis <= 0) continue;
    total = somme_bornee(total, recueillis);
    termines.parents.push_back({apres.nom, apres.pid, detail::pct_de_ticks(recueillis, secondes_ecoulees, clk_tck)});
  }
  termines.pct_un_coeur = detail::pct_de_ticks(total, secondes_ecoulees, clk_tck);
  std::stable_sort(termines.parents.begin(), termines.parents.end(),
                   [](const auto& x, const auto& y) { return x.pct_un_coeur > y.pct_un_coeur; });
  return termines;
}

std::optional<double> charge_machine(const std::optional<TempsMachine>& avant,
                                     const std::optional<TempsMachine>& apres) {
  if (!avant || !apres) return std::nullopt;
  const long long total = apres->total - avant->total;
  const long long occupe = apres->occupe - avant->occupe;
  // The counters only grow: anything else is not two readings of one machine.
  if (total <= 0 || occupe < 0 || occupe > total) return std::nullopt;
  return arrondir(100.0 * static_cast<double>(occupe) / static_cast<double>(total), 1);
}

namespace {

// Now, in clock ticks since boot: the clock of the start times in stat.
std::optional<long long> ticks_depuis_demarrage(long clk_tck) {
  timespec maintenant{};
  if (::clock_gettime(CLOCK_BOOTTIME, &maintenant) != 0) return std::nullopt;
  return static_cast<long long>(maintenant.tv_sec) * clk_tck +
         static_cast<long long>(maintenant.tv_nsec) / (1'000'000'000L / std::max(clk_tck, 1L));
}

// Below this, in percent of one processor, what programs already gone took is
// the sampling's own noise.
constexpr double SEUIL_TERMINES_UN_COEUR = 10.0;

}  // namespace

ResultatEchantillon echantillonner(int duree) {
  if (duree < 0) throw std::invalid_argument("sleep length must be non-negative");
  const std::string proc = chemin_systeme("/proc");
  const long clk = _clk_tck();
  // The live kernel's clock only: a fixture tree's start times are its own.
  const auto debut_a = racine().empty() ? ticks_depuis_demarrage(clk) : std::nullopt;
  const auto machine_avant = detail::_lire_stat_machine(proc + "/stat");
  Instantane b;
  Instantane a;
  std::chrono::steady_clock::time_point t1, t2;
  {
    detail::FichiersStat fichiers;
    a = detail::_echantillon_cpu(proc, {.garder = &fichiers});
    t1 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(duree));
    b = detail::_echantillon_cpu(proc, {.relire = &fichiers, .details = true});
    t2 = std::chrono::steady_clock::now();
  }
  const auto machine_apres = detail::_lire_stat_machine(proc + "/stat");
  const double ecoule = std::chrono::duration<double>(t2 - t1).count();
  const int coeurs = nb_coeurs();
  ResultatEchantillon r{calculer_mesures(a, b, ecoule, clk, coeurs, debut_a),
                        charge_machine(machine_avant, machine_apres), std::nullopt, {}, {}};
  // Over less than a second the two readings of the machine and the walks of
  // /proc are too far apart in time to tell anything from their difference.
  if (ecoule >= 1.0 && machine_avant && machine_apres && machine_apres->processus >= machine_avant->processus) {
    const ProgrammesTermines termines = calculer_termines(a, b, ecoule, clk, debut_a);
    // The machine's own counters hold every tick any process used: beyond the
    // processes alive at the end, the rest is the gone ones'. Their parents
    // only tell who started them.
    const double machine = detail::pct_de_ticks(machine_apres->processus - machine_avant->processus, ecoule, clk);
    const double partis = std::max(machine - termines.pct_processus_mesures, 0.0);
    r.part_terminee_pct = partis >= SEUIL_TERMINES_UN_COEUR ? arrondir(partis / std::max(coeurs, 1), 1) : 0.0;
    // The program that started most of them, unless it only collects what
    // others leave (the service managers), or is the kernel's.
    if (!termines.parents.empty() && partis >= SEUIL_TERMINES_UN_COEUR) {
      const auto& premier = termines.parents.front();
      const auto lu = std::lower_bound(b.begin(), b.end(), premier.pid,
                                       [](const TempsProcessus& t, int pid) { return t.pid < pid; });
      const bool noyau = lu != b.end() && lu->pid == premier.pid && lu->noyau;
      if (premier.pct_un_coeur * 2 >= partis && premier.pid > 1 && !noyau && !nom_de_composant_session(premier.nom))
        r.parent_termines = premier.nom;
    }
  }
  r.processus = std::move(b);
  return r;
}

std::vector<MesureProcessus> echantillonner_processeur(int duree) {
  return echantillonner(duree).mesures;
}

}  // namespace sorvane::moteur
