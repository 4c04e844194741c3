#include "paquets_dpkg.h"

#include <fcntl.h>
#include <re2/re2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "commande.h"
#include "common/lecture.h"
#include "common/lecture_bornee.h"
#include "sondes.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

constexpr long long DUREE_JOUR_S = 86400;
constexpr std::string_view ENTETE_REGISTRE = "sorvane-paquets-verifies 1";
constexpr std::string_view NOM_REGISTRE = "paquets-verifies";
// A record of a few hundred kilobytes even where thousands of files differ.
constexpr std::size_t TAILLE_MAX_REGISTRE = std::size_t{8} << 20;
// Listing every package and its files takes a tenth of a second on a desktop.
constexpr double DELAI_LISTE = 10;
// Lots per process: enough that the work evens out between processes and that a
// check cut at its limit has most of its work done.
constexpr std::size_t LOTS_PAR_PROCESSUS = 8;
constexpr std::size_t PAQUETS_PAR_LOT_MAX = 64;
// Far beyond any package (a terabyte): a damaged database's size is held there,
// so that the sizes of all the packages add up without overflowing.
constexpr long long TAILLE_PAQUET_MAX_KO = 1LL << 30;

// A version or a path as one line of the record holds it and gives it back: no
// line break, and no carriage return, which the reading of lines drops at the
// end. A name holds no tab either: the tab ends it.
bool inscriptible(std::string_view texte) { return texte.find_first_of("\n\r") == std::string_view::npos; }
bool nom_inscriptible(std::string_view nom) { return inscriptible(nom) && nom.find('\t') == std::string_view::npos; }

long long taille_paquet_bornee(long long taille_ko) { return std::clamp<long long>(taille_ko, 0, TAILLE_PAQUET_MAX_KO); }

std::string_view sans_blancs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}


// None of the package's files (folders apart: theirs change with any neighbour's)
// had its status changed since `depuis`. A file the account may not even look at
// stays as it was recorded: unreadable.
bool fichiers_inchanges(std::string_view racine, const PaquetInstalle& p, long long depuis) {
  if (p.fichiers.empty()) return false;
  std::string chemin;
  for (const auto fichier : p.fichiers) {
    struct stat infos {};
    chemin.assign(racine);
    chemin += fichier;
    if (::fstatat(AT_FDCWD, chemin.c_str(), &infos, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == EACCES) continue;
      return false;
    }
    if (S_ISDIR(infos.st_mode)) continue;
    if (infos.st_ctim.tv_sec >= depuis) return false;
  }
  return true;
}

// The record's folder, opened without following a link and only when it is the
// account's own; -1 otherwise.
int ouvrir_dossier_registre(const std::string& dossier, bool creer) {
  if (dossier.empty()) return -1;
  if (creer) {
    const std::size_t barre = dossier.rfind('/');
    if (barre != std::string::npos && barre > 0) ::mkdir(dossier.substr(0, barre).c_str(), 0700);
    ::mkdir(dossier.c_str(), 0700);
  }
  const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat infos {};
  if (::fstat(fd, &infos) != 0 || infos.st_uid != ::geteuid() || (infos.st_mode & S_IWOTH) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

RegistrePaquets charger_registre(const std::string& dossier, std::string_view racine) {
  const int fd_dossier = ouvrir_dossier_registre(dossier, false);
  if (fd_dossier < 0) return {};
  const int fd = ::openat(fd_dossier, std::string(NOM_REGISTRE).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  ::close(fd_dossier);
  if (fd < 0) return {};
  // Read through the descriptor: the name is not looked up a second time.
  const LectureBornee lu =
      lire_fichier_borne("/proc/self/fd/" + std::to_string(fd), TAILLE_MAX_REGISTRE);
  ::close(fd);
  return lu.lu() ? detail::_lire_registre(lu.contenu, racine) : RegistrePaquets{};
}

// Written beside, then renamed over the old one: a run cut in the middle leaves the
// previous record whole.
void enregistrer_registre(const std::string& dossier, const RegistrePaquets& registre,
                          std::string_view racine) {
  const int fd_dossier = ouvrir_dossier_registre(dossier, true);
  if (fd_dossier < 0) return;
  const std::string provisoire = std::string(NOM_REGISTRE) + "." + std::to_string(::getpid());
  const int fd = ::openat(fd_dossier, provisoire.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    ::close(fd_dossier);
    return;
  }
  const std::string texte = detail::_ecrire_registre(registre, racine);
  bool ecrit = true;
  for (std::size_t fait = 0; ecrit && fait < texte.size();) {
    const ssize_t n = ::write(fd, texte.data() + fait, texte.size() - fait);
    if (n > 0) fait += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else ecrit = false;
  }
  ecrit = ::close(fd) == 0 && ecrit;
  if (!ecrit || ::renameat(fd_dossier, provisoire.c_str(), fd_dossier,
                           std::string(NOM_REGISTRE).c_str()) != 0)
    ::unlinkat(fd_dossier, provisoire.c_str(), 0);
  ::close(fd_dossier);
}

// The files of a package that carry a checksum, what dpkg and debsums verify: a
// folder never has one.
std::set<std::string, std::less<>> fichiers_sommes(const std::vector<std::string>& requete,
                                                   const std::string& nom) {
  std::set<std::string, std::less<>> fichiers;
  if (requete.empty()) return fichiers;
  std::vector<std::string> commande = requete;
  commande.insert(commande.end(), {"--control-show", nom, "md5sums"});
  const auto r = executer_commande(commande, 5);
  if (!r || r->statut != 0) return fichiers;
  for (auto ligne : lignes(r->sortie)) {
    const std::size_t blanc = ligne.find("  ");
    if (blanc == std::string_view::npos || blanc + 2 >= ligne.size()) continue;
    std::string fichier(ligne.substr(blanc + 2));
    if (fichier.front() != '/') fichier.insert(fichier.begin(), '/');
    fichiers.insert(std::move(fichier));
  }
  return fichiers;
}

// What one process printed for its lot, file by file, each given to the package
// that lists it. dpkg also names as "missing" the folders it cannot look into (and
// files without a checksum): only a file with a checksum counts, as with debsums.
void attribuer(const std::vector<PaquetInstalle>& paquets, const std::vector<std::size_t>& lot,
               const std::string& sortie, const std::vector<std::string>& requete,
               std::unordered_map<std::size_t, PaquetVerifie>& verifies) {
  std::vector<detail::LigneVerification> trouvees;
  for (auto ligne : lignes(sortie))
    if (auto l = detail::_ligne_verification(ligne)) trouvees.push_back(std::move(*l));
  if (trouvees.empty() || lot.empty()) return;
  std::vector<std::vector<std::string_view>> listes;
  listes.reserve(lot.size());
  for (std::size_t i : lot) {
    listes.push_back(paquets[i].fichiers);
    std::sort(listes.back().begin(), listes.back().end());
  }
  // Asked only of the packages that have a "missing" entry: a few at most.
  std::map<std::size_t, std::set<std::string, std::less<>>> sommes;
  using Genre = detail::LigneVerification::Genre;
  for (const auto& l : trouvees) {
    std::size_t qui = 0;
    for (std::size_t k = 0; k < lot.size(); ++k)
      if (std::binary_search(listes[k].begin(), listes[k].end(), std::string_view(l.chemin))) {
        qui = k;
        break;
      }
    const bool manquant = l.genre == Genre::manquant || l.genre == Genre::manquant_illisible;
    if (manquant) {
      auto it = sommes.find(qui);
      if (it == sommes.end()) it = sommes.emplace(qui, fichiers_sommes(requete, paquets[lot[qui]].nom)).first;
      if (!it->second.contains(l.chemin)) continue;
    }
    PaquetVerifie& p = verifies[lot[qui]];
    const bool illisible = l.genre == Genre::illisible || l.genre == Genre::manquant_illisible;
    (illisible ? p.illisibles : p.alteres).push_back(l.chemin);
  }
}

}  // namespace

std::size_t processus_de_verification(int coeurs, std::optional<bool> disque_rotatif) {
  const std::size_t c = static_cast<std::size_t>(std::max(coeurs, 1));
  if (disque_rotatif.value_or(false)) return std::min<std::size_t>(c, 2);
  return std::min<std::size_t>(c, 8);
}

std::string dossier_registre_paquets() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const std::string base =
      cache != nullptr && cache[0] == '/' ? std::string(cache) : dossier_personnel() + "/.cache";
  return base + "/sorvane";
}

namespace detail {

std::vector<PaquetInstalle> _paquets_installes(std::string_view liste) {
  std::vector<PaquetInstalle> paquets;
  bool garde = false;
  for (auto ligne : lignes(liste)) {
    if (ligne.empty()) continue;
    if (ligne.front() == ' ') {
      const std::string_view fichier = sans_blancs(ligne);
      if (garde && !fichier.empty() && fichier.front() == '/' && fichier != "/.")
        paquets.back().fichiers.push_back(fichier);
      continue;
    }
    std::array<std::string_view, 4> champs{};
    std::size_t n = 0;
    for (std::string_view reste = ligne; n < champs.size();) {
      const std::size_t tab = reste.find('\t');
      champs[n++] = reste.substr(0, tab);
      if (tab == std::string_view::npos) break;
      reste.remove_prefix(tab + 1);
    }
    // The second letter of the abbreviated status: installed, unpacked,
    // half-configured or awaiting triggers leave files whose sums dpkg knows.
    const std::string_view etat = champs[3];
    garde = n == 4 && !champs[0].empty() && etat.size() >= 2 &&
            std::string_view("iUFWt").find(etat[1]) != std::string_view::npos;
    if (!garde) continue;
    PaquetInstalle p;
    p.nom = champs[0];
    p.version = champs[1];
    p.taille_ko = taille_paquet_bornee(lire_entier(champs[2]).value_or(0));
    paquets.push_back(std::move(p));
  }
  return paquets;
}

std::optional<LigneVerification> _ligne_verification(std::string_view ligne) {
  static const RE2 motif(R"re(^(missing|[.?SM5DLUGTP]{9}) +(?:([cdglr]) +)?(/.*)$)re");
  std::string marques, genre, chemin;
  if (!RE2::FullMatch(re2::StringPiece(ligne.data(), ligne.size()), motif, &marques, &genre,
                      &chemin))
    return std::nullopt;
  if (genre == "c" || genre == "g") return std::nullopt;
  using Genre = LigneVerification::Genre;
  constexpr std::string_view refus = " (Permission denied)";
  if (marques == "missing") {
    if (chemin.ends_with(refus)) {
      chemin.resize(chemin.size() - refus.size());
      return LigneVerification{Genre::manquant_illisible, std::move(chemin)};
    }
    return LigneVerification{Genre::manquant, std::move(chemin)};
  }
  if (marques.find_first_not_of(".?") == std::string::npos) {
    if (marques.find('?') == std::string::npos) return std::nullopt;
    return LigneVerification{Genre::illisible, std::move(chemin)};
  }
  return LigneVerification{Genre::altere, std::move(chemin)};
}

std::vector<std::size_t> _a_verifier(
    const std::vector<PaquetInstalle>& paquets, const RegistrePaquets& registre,
    long long maintenant, const std::function<bool(const PaquetInstalle&, long long)>& inchange,
    std::vector<std::size_t>* anciens) {
  std::vector<std::pair<long long, std::size_t>> ordre, perimes;
  for (std::size_t i = 0; i < paquets.size(); ++i) {
    const auto it = registre.find(paquets[i].nom);
    if (it == registre.end()) {
      ordre.emplace_back(0, i);
      continue;
    }
    const PaquetVerifie& p = it->second;
    // A check dated ahead of the clock (a clock set back) is not trusted.
    const bool passe = p.quand <= maintenant;
    const bool du_jour = passe && maintenant - p.quand < DUREE_JOUR_S;
    const bool garde = du_jour || (anciens != nullptr && passe);
    if (garde && p.version == paquets[i].version && inchange(paquets[i], p.quand)) {
      if (!du_jour) perimes.emplace_back(p.quand, i);
      continue;
    }
    ordre.emplace_back(std::max<long long>(p.quand, 1), i);
  }
  const auto par_date = [](std::vector<std::pair<long long, std::size_t>>& suite) {
    std::stable_sort(suite.begin(), suite.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> indices;
    indices.reserve(suite.size());
    for (const auto& [quand, i] : suite) indices.push_back(i);
    return indices;
  };
  if (anciens != nullptr) *anciens = par_date(perimes);
  return par_date(ordre);
}

std::vector<std::vector<std::size_t>> _lots(const std::vector<PaquetInstalle>& paquets,
                                            const std::vector<std::size_t>& ordre,
                                            std::size_t simultanes) {
  long long total = 0;
  for (std::size_t i : ordre) total += std::max<long long>(taille_paquet_bornee(paquets[i].taille_ko), 1);
  const long long cible = std::max<long long>(
      total / static_cast<long long>(std::max<std::size_t>(simultanes, 1) * LOTS_PAR_PROCESSUS), 1);
  std::vector<std::vector<std::size_t>> lots;
  long long taille = 0;
  for (std::size_t i : ordre) {
    const long long t = std::max<long long>(taille_paquet_bornee(paquets[i].taille_ko), 1);
    if (lots.empty() || (taille > 0 && taille + t > cible) ||
        lots.back().size() >= PAQUETS_PAR_LOT_MAX) {
      lots.emplace_back();
      taille = 0;
    }
    lots.back().push_back(i);
    taille += t;
  }
  return lots;
}

// One line per package ("P", when, name, version), then one per file it left
// unsound ("A" differing or missing, "I" unreadable). Tabs apart, the path last: a
// path may hold anything but a line feed.
std::string _ecrire_registre(const RegistrePaquets& registre, std::string_view racine) {
  std::string texte(ENTETE_REGISTRE);
  texte += "\nR\t";
  texte += racine;
  texte += '\n';
  for (const auto& [nom, p] : registre) {
    // What the record could not give back as it was is left out: that package
    // is simply verified again.
    if (!nom_inscriptible(nom) || !inscriptible(p.version) ||
        !std::all_of(p.alteres.begin(), p.alteres.end(), inscriptible) ||
        !std::all_of(p.illisibles.begin(), p.illisibles.end(), inscriptible))
      continue;
    texte += "P\t" + std::to_string(p.quand) + '\t' + nom + '\t' + p.version + '\n';
    for (const auto& f : p.alteres) texte += "A\t" + f + '\n';
    for (const auto& f : p.illisibles) texte += "I\t" + f + '\n';
  }
  return texte;
}

RegistrePaquets _lire_registre(std::string_view texte, std::string_view racine) {
  RegistrePaquets registre;
  auto suite = lignes(texte);
  auto it = suite.begin();
  if (it == suite.end() || *it != ENTETE_REGISTRE) return {};
  ++it;
  // Another root's record (a test's fixture tree) says nothing of this one.
  if (it == suite.end() || *it != "R\t" + std::string(racine)) return {};
  ++it;
  PaquetVerifie* courant = nullptr;
  for (; it != suite.end(); ++it) {
    const std::string_view ligne = *it;
    if (ligne.size() < 2 || ligne[1] != '\t') {
      courant = nullptr;
      continue;
    }
    const std::string_view reste = ligne.substr(2);
    if (ligne[0] == 'P') {
      courant = nullptr;
      const std::size_t t1 = reste.find('\t');
      const std::size_t t2 = t1 == std::string_view::npos ? t1 : reste.find('\t', t1 + 1);
      if (t2 == std::string_view::npos) continue;
      const auto quand = lire_entier(reste.substr(0, t1));
      const std::string_view nom = reste.substr(t1 + 1, t2 - t1 - 1);
      const std::string_view version = reste.substr(t2 + 1);
      if (!quand || nom.empty()) continue;
      PaquetVerifie& p = registre[std::string(nom)];
      p = PaquetVerifie{*quand, std::string(version), {}, {}};
      courant = &p;
    } else if (courant != nullptr && !reste.empty() && reste.front() == '/') {
      if (ligne[0] == 'A') courant->alteres.emplace_back(reste);
      else if (ligne[0] == 'I') courant->illisibles.emplace_back(reste);
    }
  }
  // A package whose files' list was edited into what this program never writes
  // is not trusted: it is verified again.
  std::erase_if(registre, [](const auto& entree) {
    const PaquetVerifie& p = entree.second;
    return !std::all_of(p.alteres.begin(), p.alteres.end(), inscriptible) ||
           !std::all_of(p.illisibles.begin(), p.illisibles.end(), inscriptible);
  });
  return registre;
}

}  // namespace detail

BilanDpkg verifier_avec_dpkg(const VerificationDpkg& v) {
  BilanDpkg bilan;
  if (v.requete.empty()) return bilan;
  std::vector<std::string> requete = v.requete;
  requete.insert(requete.end(), {"-W", "-f=" + std::string(detail::FORMAT_PAQUETS)});
  const auto liste = executer_commande(requete, DELAI_LISTE);
  if (!liste || liste->statut != 0) return bilan;
  const std::vector<PaquetInstalle> paquets = detail::_paquets_installes(liste->sortie);
  bilan.nb_paquets = static_cast<int>(paquets.size());
  RegistrePaquets registre = charger_registre(v.registre, v.racine);
  // Looking at every file of a cold spinning disk takes time too: within the same
  // limit, and a package not looked at in time is not counted as checked.
  using Horloge = std::chrono::steady_clock;
  const auto limite = Horloge::now() + std::chrono::duration_cast<Horloge::duration>(
                                           std::chrono::duration<double>(v.delai));
  std::vector<std::size_t> anciens;
  const auto ordre = detail::_a_verifier(
      paquets, registre, v.maintenant,
      [&](const PaquetInstalle& p, long long depuis) {
        return Horloge::now() < limite && fichiers_inchanges(v.racine, p, depuis);
      },
      &anciens);
  std::vector<bool> refait(paquets.size(), false);
  std::unordered_map<std::size_t, PaquetVerifie> verifies;
  const auto verifier = [&](const std::vector<std::size_t>& suite, double delai) {
    if (suite.empty() || delai <= 0) return;
    const auto lots = detail::_lots(paquets, suite, v.simultanes);
    std::vector<std::vector<std::string>> commandes;
    commandes.reserve(lots.size());
    for (const auto& lot : lots) {
      std::vector<std::string> c = v.commande;
      for (std::size_t i : lot) c.push_back(paquets[i].nom);
      commandes.push_back(std::move(c));
    }
    executer_en_parallele(commandes, v.simultanes, delai, [&](std::size_t k, ResultatCommande&& r) {
      // A package named but gone meanwhile is told on standard error: not checked.
      for (std::size_t i : lots[k]) {
        const bool absent =
            r.erreur.find("package '" + paquets[i].nom + "' is not installed") != std::string::npos;
        if (!absent) refait[i] = true;
      }
      attribuer(paquets, lots[k], r.sortie, v.requete, verifies);
    });
  };
  const auto reste = [&] { return std::chrono::duration<double>(limite - Horloge::now()).count(); };
  bilan.lance = true;
  verifier(ordre, reste());
  // What has changed or was never checked comes first; the packages past their
  // day only then, in a slice short enough not to make this analysis long: those
  // not reached keep their last result for the next analyses to take up.
  verifier(anciens, std::min(v.tranche_anciens, reste()));

  RegistrePaquets suivant;
  std::set<std::string, std::less<>> alteres, illisibles;
  const std::set<std::size_t> a_faire(ordre.begin(), ordre.end());
  for (std::size_t i = 0; i < paquets.size(); ++i) {
    const PaquetInstalle& p = paquets[i];
    const PaquetVerifie* connu = nullptr;
    if (refait[i]) {
      PaquetVerifie& nouveau = verifies[i];
      nouveau.quand = v.maintenant;
      nouveau.version = p.version;
      connu = &(suivant[p.nom] = std::move(nouveau));
    } else if (!a_faire.contains(i)) {
      connu = &(suivant[p.nom] = registre[p.nom]);
    } else if (const auto it = registre.find(p.nom); it != registre.end()) {
      // Not reached this time: its older check still tells where to go on from.
      suivant[p.nom] = it->second;
      continue;
    }
    if (connu == nullptr) continue;
    ++bilan.nb_verifies;
    alteres.insert(connu->alteres.begin(), connu->alteres.end());
    illisibles.insert(connu->illisibles.begin(), connu->illisibles.end());
  }
  for (const auto& f : alteres) illisibles.erase(f);
  bilan.alteres = static_cast<int>(alteres.size());
  bilan.illisibles = static_cast<int>(illisibles.size());
  if (!v.registre.empty()) enregistrer_registre(v.registre, suivant, v.racine);
  return bilan;
}

}  // namespace sorvane::moteur
