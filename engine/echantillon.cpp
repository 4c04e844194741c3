#include "echantillon.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>

#include "common/lecture.h"
#include "echantillon_detail.h"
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

std::optional<std::pair<std::string, long long>> _analyser_stat(std::string_view ligne) {
  const std::size_t fermante = ligne.rfind(')');
  if (fermante == std::string_view::npos || fermante + 2 > ligne.size()) return std::nullopt;
  // Kernel fields 14 and 15 (utime, stime) are the 12th and 13th words after the
  // name. Walked in place: this runs for every process, twice per analysis.
  std::string_view reste = ligne.substr(fermante + 2);
  std::array<std::string_view, 2> temps;
  std::size_t rang = 0;
  while (rang < 13) {
    const auto debut = reste.find_first_not_of(" \t\n\r\f\v");
    if (debut == std::string_view::npos) break;
    reste.remove_prefix(debut);
    const auto fin = std::min(reste.find_first_of(" \t\n\r\f\v"), reste.size());
    if (rang >= 11) temps[rang - 11] = reste.substr(0, fin);
    reste.remove_prefix(fin);
    ++rang;
  }
  if (rang < 13) return std::nullopt;
  const auto utime = lire_entier(temps[0]);
  const auto stime = lire_entier(temps[1]);
  // The kernel writes unsigned counts: a sign or a sum past the type is not its line.
  if (!utime || !stime || *utime < 0 || *stime < 0 ||
      *utime > std::numeric_limits<long long>::max() - *stime)
    return std::nullopt;
  // A ")" without its "(" still gives the times, under an empty name.
  return std::make_pair(utf8_propre(nom_dans_stat(ligne).value_or("")), *utime + *stime);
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

Instantane _echantillon_cpu(const std::string& dossier_proc) {
  Instantane instantane;
  DIR* dossier = ::opendir(dossier_proc.c_str());
  if (dossier == nullptr) return instantane;
  std::vector<int> pids;
  while (const dirent* entree = ::readdir(dossier)) {
    const std::string_view nom(entree->d_name);
    if (nom.empty() || !std::all_of(nom.begin(), nom.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const auto pid = lire_entier(nom);
    if (pid && *pid <= 0x7fffffff) pids.push_back(static_cast<int>(*pid));
  }
  ::closedir(dossier);
  std::sort(pids.begin(), pids.end());

  instantane.reserve(pids.size());
  std::array<char, 1024> tampon{};
  std::string chemin;
  for (const int pid : pids) {
    chemin = dossier_proc;
    chemin += '/';
    chemin += std::to_string(pid);
    chemin += "/stat";
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;  // ended since the listing
    const ssize_t lu = ::read(fd, tampon.data(), tampon.size());
    ::close(fd);
    if (lu <= 0) continue;
    auto analyse = _analyser_stat(std::string_view(tampon.data(), static_cast<std::size_t>(lu)));
    if (!analyse) continue;
    instantane.push_back(TempsProcessus{pid, std::move(analyse->first), analyse->second});
  }
  return instantane;
}

}  // namespace detail

std::vector<MesureProcessus> calculer_mesures(const Instantane& a, const Instantane& b,
                                              double secondes_ecoulees, long clk_tck,
                                              int coeurs) {
  const double ecoule = std::max(secondes_ecoulees, 0.1);
  std::vector<MesureProcessus> mesures;
  auto avant = a.begin();
  for (const auto& apres : b) {
    avant = std::lower_bound(avant, a.end(), apres.pid,
                             [](const TempsProcessus& t, int pid) { return t.pid < pid; });
    if (avant == a.end()) break;
    if (avant->pid != apres.pid) continue;
    const long long ticks = std::max(apres.ticks - avant->ticks, 0LL);
    const double pct = arrondir(static_cast<double>(ticks) / static_cast<double>(clk_tck) / ecoule * 100.0, 1);
    if (pct > 0.5)
      mesures.push_back(MesureProcessus{apres.nom, apres.pid, pct,
                                        arrondir(pct / std::max(coeurs, 1), 1)});
  }
  std::stable_sort(mesures.begin(), mesures.end(), [](const auto& x, const auto& y) {
    return x.pct_un_coeur > y.pct_un_coeur;
  });
  return mesures;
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

ResultatEchantillon echantillonner(int duree) {
  if (duree < 0) throw std::invalid_argument("sleep length must be non-negative");
  const std::string proc = chemin_systeme("/proc");
  const auto machine_avant = detail::_lire_stat_machine(proc + "/stat");
  const Instantane a = detail::_echantillon_cpu(proc);
  const auto t1 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(duree));
  const Instantane b = detail::_echantillon_cpu(proc);
  const auto t2 = std::chrono::steady_clock::now();
  const auto machine_apres = detail::_lire_stat_machine(proc + "/stat");
  const double ecoule = std::chrono::duration<double>(t2 - t1).count();
  return {calculer_mesures(a, b, ecoule, _clk_tck(), nb_coeurs()),
          charge_machine(machine_avant, machine_apres)};
}

std::vector<MesureProcessus> echantillonner_processeur(int duree) {
  return echantillonner(duree).mesures;
}

}  // namespace sorvane::moteur
