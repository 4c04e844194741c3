#include "sondes.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "commande.h"
#include "common/lecture.h"
#include "nombres.h"
#include "sondes_detail.h"
#include "texte.h"

namespace sorvane::moteur {

using detail::Date;

std::string racine() {
  const char* valeur = std::getenv("SORVANE_RACINE");
  if (valeur == nullptr || *valeur == '\0') return {};
  std::string r(valeur);
  while (!r.empty() && r.back() == '/') r.pop_back();
  return r;
}

std::string chemin_systeme(std::string_view absolu) { return racine() + std::string(absolu); }

std::optional<std::string> lire_octets(const std::string& chemin, std::size_t taille_max) {
  LectureBornee lecture = lire_fichier_borne(chemin, taille_max);
  if (!lecture.lu()) return std::nullopt;
  return std::move(lecture.contenu);
}

std::optional<std::string> lire_fichier(const std::string& chemin, std::size_t taille_max) {
  auto texte = lire_octets(chemin, taille_max);
  if (!texte) return std::nullopt;
  // Browser settings files weigh megabytes: one buffer, repaired and trimmed in place.
  rendre_utf8_propre(*texte);
  rogner_en_place(*texte);
  return texte;
}

std::optional<std::string> lire_systeme(std::string_view absolu) {
  auto texte = lire_fichier(chemin_systeme(absolu));
  if (!texte || texte->empty()) return std::nullopt;
  return texte;
}

std::vector<std::string> lister_dossier(const std::string& dossier) {
  std::vector<std::string> noms;
  DIR* d = ::opendir(dossier.c_str());
  if (d == nullptr) return noms;
  while (const dirent* entree = ::readdir(d)) {
    const std::string_view nom(entree->d_name);
    if (nom != "." && nom != "..") noms.emplace_back(nom);
  }
  ::closedir(d);
  return noms;
}

bool est_dossier(const std::string& chemin) {
  struct stat infos {};
  return ::stat(chemin.c_str(), &infos) == 0 && S_ISDIR(infos.st_mode);
}

namespace detail {

std::optional<std::string> _dossier_bureau(std::string_view user_dirs, std::string_view maison) {
  // As xdg-user-dirs reads its own file: XDG_DESKTOP_DIR="$HOME/..." or an
  // absolute path in double quotes, backslash escapes, the last line winning.
  std::optional<std::string> bureau;
  for (auto ligne : lignes(user_dirs)) {
    std::string_view reste = ligne.substr(std::min(ligne.find_first_not_of(" \t"), ligne.size()));
    if (!commence_par(reste, "XDG_DESKTOP_DIR")) continue;
    reste.remove_prefix(15);
    reste.remove_prefix(std::min(reste.find_first_not_of(" \t"), reste.size()));
    if (reste.empty() || reste.front() != '=') continue;
    reste.remove_prefix(1);
    reste.remove_prefix(std::min(reste.find_first_not_of(" \t"), reste.size()));
    if (reste.empty() || reste.front() != '"') continue;
    reste.remove_prefix(1);
    std::string valeur;
    if (commence_par(reste, "$HOME")) {
      reste.remove_prefix(5);
      valeur = std::string(maison);
      while (!valeur.empty() && valeur.back() == '/') valeur.pop_back();
      if (!reste.empty() && reste.front() != '/' && reste.front() != '"') continue;
    } else if (reste.empty() || reste.front() != '/') {
      continue;
    }
    std::size_t i = 0;
    for (; i < reste.size() && reste[i] != '"'; ++i) {
      if (reste[i] == '\\' && i + 1 < reste.size()) ++i;
      valeur.push_back(reste[i]);
    }
    if (valeur.empty()) valeur = "/";
    bureau = std::move(valeur);
  }
  return bureau;
}

}  // namespace detail

std::string dossier_bureau() {
  const std::string maison = dossier_personnel();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dossier_config =
      config != nullptr && config[0] == '/' ? std::string(config) : maison + "/.config";
  const auto texte = lire_fichier(dossier_config + "/user-dirs.dirs");
  return (texte ? detail::_dossier_bureau(*texte, maison) : std::nullopt)
      .value_or(maison + "/Desktop");
}

std::string dossier_personnel() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return "/";
}

std::string nom_hote() {
  std::array<char, 256> nom{};
  if (::gethostname(nom.data(), nom.size() - 1) != 0) return "inconnu";
  return utf8_propre(nom.data());
}

std::string nom_hote_pour_fichier(std::string_view nom) {
  constexpr std::string_view refuses = "/\\:*?\"<>|";
  std::string sur;
  for (std::size_t i = 0; i < nom.size(); ++i) {
    const auto octet = static_cast<unsigned char>(nom[i]);
    // U+0080 to U+009F, the second set of control characters, in UTF-8.
    const bool controle_c1 = octet == 0xC2 && i + 1 < nom.size() &&
                             static_cast<unsigned char>(nom[i + 1]) >= 0x80 &&
                             static_cast<unsigned char>(nom[i + 1]) <= 0x9F;
    if (controle_c1) ++i;
    const bool refuse = octet < 0x20 || octet == 0x7F || controle_c1 ||
                        refuses.find(nom[i]) != std::string_view::npos ||
                        (nom[i] == '.' && !sur.empty() && sur.back() == '.');
    sur += refuse ? '_' : nom[i];
  }
  if (sur.size() > NOM_FICHIER_HOTE_MAX) {
    std::size_t fin = NOM_FICHIER_HOTE_MAX;
    // Never half a character.
    while (fin > 0 && (static_cast<unsigned char>(sur[fin]) & 0xC0) == 0x80) --fin;
    sur.resize(fin);
  }
  return sur.empty() ? "inconnu" : sur;
}

std::optional<std::string> gestionnaire_paquets() {
  for (const char* nom : {"apt", "dnf", "pacman", "zypper"})
    if (programme_trouve(nom)) return std::string(nom);
  return std::nullopt;
}

int nb_coeurs() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n >= 1 ? static_cast<int>(n) : 1;
}

namespace {

double _ram_totale_go(std::string_view meminfo) {
  for (auto ligne : lignes(meminfo)) {
    if (!commence_par(ligne, "MemTotal:")) continue;
    const auto m = mots(ligne);
    const auto ko = m.size() >= 2 ? lire_entier(m[1]) : std::nullopt;
    if (!ko) return 0.0;
    return arrondir(static_cast<double>(*ko) / 1024.0 / 1024.0, 1);
  }
  return 0.0;
}

}  // namespace

double ram_totale_go() {
  const auto texte = lire_systeme("/proc/meminfo");
  return texte ? _ram_totale_go(*texte) : 0.0;
}

namespace detail {

bool _batterie_ordinateur(std::string_view type, std::string_view portee,
                          std::string_view present) {
  // ACPI batteries declare no scope; a mouse's or a headset's says Device. An
  // empty slot (desktops and virtual machines declare one) reads present 0.
  return type == "Battery" && portee != "Device" && present != "0";
}

}  // namespace detail

std::vector<std::string> batteries_ordinateur() {
  const std::string classe = chemin_systeme("/sys/class/power_supply");
  auto noms = lister_dossier(classe);
  std::sort(noms.begin(), noms.end());
  std::vector<std::string> batteries;
  for (const auto& nom : noms) {
    const std::string dossier = classe + "/" + nom;
    auto lire = [&](const char* propriete) {
      return lire_fichier(dossier + "/" + propriete).value_or("");
    };
    if (detail::_batterie_ordinateur(lire("type"), lire("scope"), lire("present")))
      batteries.push_back(dossier);
  }
  return batteries;
}

bool est_portable() { return !batteries_ordinateur().empty(); }

namespace {

double _uptime_secondes(std::string_view texte) {
  const auto m = mots(texte);
  double secondes = 0.0;
  if (m.empty() || !lire_decimal(m[0], secondes) || secondes < 0) return 0.0;
  return secondes;
}

}  // namespace

double uptime_secondes() {
  const auto texte = lire_systeme("/proc/uptime");
  return texte ? _uptime_secondes(*texte) : 0.0;
}

Instant date_boot(Instant maintenant) {
  const double secondes = uptime_secondes();
  return maintenant - std::chrono::duration_cast<Instant::duration>(
                          std::chrono::microseconds(std::llround(secondes * 1e6)));
}

namespace detail {

bool _valeur_bouche_trou(std::string_view valeur) {
  // What firmware makers leave in the fields they never filled in.
  static constexpr std::string_view BOUCHE_TROUS[] = {
      "to be filled by o.e.m.", "system product name", "system manufacturer",
      "system version",         "default string",      "o.e.m.",
      "oem",                    "not applicable",      "not specified",
      "none",                   "unknown",             "type1productconfigid",
      "0123456789"};
  const std::string minuscule = en_minuscules(rogner(valeur));
  return std::find(std::begin(BOUCHE_TROUS), std::end(BOUCHE_TROUS), minuscule) !=
         std::end(BOUCHE_TROUS);
}

}  // namespace detail

std::pair<std::string, std::string> lire_nom_modele() {
  auto lire_ou_inconnu = [](std::string_view chemin) {
    const auto valeur = lire_systeme(chemin);
    return valeur && !detail::_valeur_bouche_trou(*valeur) ? *valeur : std::string("inconnu");
  };
  return {lire_ou_inconnu("/sys/class/dmi/id/sys_vendor"),
          lire_ou_inconnu("/sys/class/dmi/id/product_name")};
}

namespace {

// The value of the first line whose name, in lower case and trimmed, is `nom`;
// empty when there is none.
std::string valeur_cpuinfo(std::string_view cpuinfo, std::string_view nom) {
  for (auto ligne : lignes(cpuinfo)) {
    const std::size_t deux_points = ligne.find(':');
    if (deux_points == std::string_view::npos) continue;
    if (en_minuscules(rogner(ligne.substr(0, deux_points))) != nom) continue;
    return rogner(ligne.substr(deux_points + 1));
  }
  return {};
}

}  // namespace

namespace detail {

std::string _processeur(std::string_view cpuinfo, std::string_view modele_arbre) {
  // x86 names the processor; ARM kernels write the chip ("Hardware") or the board
  // ("Model") instead, or neither, and then the device tree names the board.
  for (std::string_view nom : {"model name", "hardware", "model"}) {
    std::string valeur = valeur_cpuinfo(cpuinfo, nom);
    if (!valeur.empty() && !_valeur_bouche_trou(valeur)) return valeur;
  }
  // The device tree's strings end with a NUL byte.
  std::string arbre = rogner(modele_arbre.substr(0, modele_arbre.find('\0')));
  return arbre.empty() || _valeur_bouche_trou(arbre) ? "inconnu" : arbre;
}

}  // namespace detail

namespace {

// The first lines of a system file, cut after its last whole line; nothing
// when it cannot be read.
std::optional<std::string> tete_systeme(std::string_view absolu, std::size_t taille) {
  const int fd = ::open(chemin_systeme(absolu).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat infos {};
  std::string tete(taille, '\0');
  const ssize_t lu = ::fstat(fd, &infos) == 0 && S_ISREG(infos.st_mode) ? ::read(fd, tete.data(), tete.size()) : -1;
  ::close(fd);
  if (lu <= 0) return std::nullopt;
  tete.resize(static_cast<std::size_t>(lu));
  tete.resize(tete.rfind('\n') == std::string::npos ? 0 : tete.rfind('\n') + 1);
  rendre_utf8_propre(tete);
  return tete;
}

}  // namespace

std::string lire_processeur() {
  // The kernel writes one block per processor, the first one first: its
  // model name, when it has one, is the file's first. The other processors'
  // blocks are then never written out.
  if (const auto tete = tete_systeme("/proc/cpuinfo", 4096)) {
    const std::string premier = valeur_cpuinfo(*tete, "model name");
    if (!premier.empty() && !detail::_valeur_bouche_trou(premier)) return premier;
  }
  const auto texte = lire_systeme("/proc/cpuinfo");
  auto modele_arbre = lire_systeme("/sys/firmware/devicetree/base/model");
  if (!modele_arbre) modele_arbre = lire_systeme("/proc/device-tree/model");
  return detail::_processeur(texte.value_or(""), modele_arbre.value_or(""));
}

namespace detail {

std::string _nom_systeme(std::string_view os_release) {
  std::map<std::string, std::string, std::less<>> valeurs;
  for (auto ligne : lignes(os_release)) {
    const std::size_t egal = ligne.find('=');
    if (egal == std::string_view::npos) continue;
    std::string_view valeur = ligne.substr(egal + 1);
    while (!valeur.empty() && valeur.front() == '"') valeur.remove_prefix(1);
    while (!valeur.empty() && valeur.back() == '"') valeur.remove_suffix(1);
    valeurs[std::string(ligne.substr(0, egal))] = std::string(valeur);
  }
  const auto nom = valeurs.find("PRETTY_NAME");
  return nom == valeurs.end() ? "Linux" : nom->second;
}

}  // namespace detail

std::string lire_nom_systeme() {
  const auto texte = lire_systeme("/etc/os-release");
  return texte ? detail::_nom_systeme(*texte) : "Linux";
}

namespace {

bool bissextile(int annee) { return (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0; }

bool date_valide(const Date& d) {
  static constexpr std::array<int, 12> jours{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.annee < 1 || d.mois < 1 || d.mois > 12 || d.jour < 1) return false;
  const int max = jours[static_cast<std::size_t>(d.mois - 1)] + (d.mois == 2 && bissextile(d.annee));
  return d.jour <= max;
}

// Splits "a<sep>b<sep>c" into three runs of digits with the given length limits.
bool trois_nombres(std::string_view texte, char separateur, std::array<int, 3>& nombres,
                   const std::array<std::pair<int, int>, 3>& longueurs) {
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    const std::size_t debut = i;
    while (i < texte.size() && texte[i] >= '0' && texte[i] <= '9') ++i;
    const auto n = static_cast<int>(i - debut);
    if (n < longueurs[static_cast<std::size_t>(k)].first ||
        n > longueurs[static_cast<std::size_t>(k)].second)
      return false;
    int valeur = 0;
    for (std::size_t j = debut; j < i; ++j) valeur = valeur * 10 + (texte[j] - '0');
    nombres[static_cast<std::size_t>(k)] = valeur;
    if (k < 2) {
      if (i >= texte.size() || texte[i] != separateur) return false;
      ++i;
    }
  }
  return i == texte.size();
}

// Local broken-down time read as if it were UTC: day arithmetic on the wall clock,
// untouched by daylight saving changes.
long long secondes_murales(Instant instant) {
  const std::time_t t = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  ::localtime_r(&t, &local);
  return static_cast<long long>(::timegm(&local));
}

long long secondes_murales(const Date& d) {
  std::tm tm{};
  tm.tm_year = d.annee - 1900;
  tm.tm_mon = d.mois - 1;
  tm.tm_mday = d.jour;
  return static_cast<long long>(::timegm(&tm));
}

}  // namespace

namespace detail {

std::optional<Date> _date_micrologiciel(std::string_view brut) {
  const std::string texte = rogner(brut);
  std::array<int, 3> n{};
  if (trois_nombres(texte, '/', n, {{{1, 2}, {1, 2}, {4, 4}}})) {
    if (Date d{n[2], n[0], n[1]}; date_valide(d)) return d;
  }
  if (trois_nombres(texte, '-', n, {{{4, 4}, {1, 2}, {1, 2}}})) {
    if (Date d{n[0], n[1], n[2]}; date_valide(d)) return d;
  }
  if (trois_nombres(texte, '/', n, {{{1, 2}, {1, 2}, {2, 2}}})) {
    const int annee = n[2] >= 69 ? 1900 + n[2] : 2000 + n[2];
    if (Date d{annee, n[0], n[1]}; date_valide(d)) return d;
  }
  return std::nullopt;
}

double _age_en_annees(const Date& date, Instant maintenant) {
  const long long ecart = secondes_murales(maintenant) - secondes_murales(date);
  // Whole days, rounded down as a calendar difference is.
  const long long jours = ecart >= 0 ? ecart / 86400 : -((-ecart + 86399) / 86400);
  return arrondir(static_cast<double>(jours) / 365.25, 1);
}

}  // namespace detail

std::optional<double> age_machine_ans(Instant maintenant) {
  const auto texte = lire_systeme("/sys/class/dmi/id/bios_date");
  if (!texte) return std::nullopt;
  const auto date = detail::_date_micrologiciel(*texte);
  if (!date) return std::nullopt;
  return detail::_age_en_annees(*date, maintenant);
}

bool est_admin() { return ::geteuid() == 0; }

namespace {

std::tm local_de(Instant instant) {
  const std::time_t t = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  ::localtime_r(&t, &local);
  return local;
}

std::string formater_tm(const char* format, const std::tm& tm) {
  std::array<char, 128> tampon{};
  const std::size_t n = std::strftime(tampon.data(), tampon.size(), format, &tm);
  return std::string(tampon.data(), n);
}

}  // namespace

std::string date_iso(Instant instant) {
  const auto depuis_epoque =
      std::chrono::duration_cast<std::chrono::microseconds>(instant.time_since_epoch()).count();
  long long micro = depuis_epoque % 1000000;
  if (micro < 0) micro += 1000000;
  const Instant seconde = instant - std::chrono::microseconds(micro);
  std::string texte = formater_tm("%Y-%m-%dT%H:%M:%S", local_de(seconde));
  if (micro != 0) {
    std::array<char, 16> fraction{};
    std::snprintf(fraction.data(), fraction.size(), ".%06lld", micro);
    texte += fraction.data();
  }
  return texte;
}

std::string date_analyse(Instant instant) {
  static constexpr std::array<const char*, 7> JOURS{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                    "Thursday", "Friday", "Saturday"};
  static constexpr std::array<const char*, 12> MOIS{
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  const std::tm tm = local_de(instant);
  std::array<char, 96> tampon{};
  std::snprintf(tampon.data(), tampon.size(), "%s %02d %s %04d %02d:%02d:%02d",
                JOURS[static_cast<std::size_t>(tm.tm_wday)], tm.tm_mday,
                MOIS[static_cast<std::size_t>(tm.tm_mon)], tm.tm_year + 1900, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
  return tampon.data();
}

std::string horodatage_fichier(Instant instant) {
  return formater_tm("%Y-%m-%d_%H%M", local_de(instant));
}

std::string date_texte(Instant instant) {
  return formater_tm("%d/%m/%Y a %H:%M", local_de(instant));
}

std::string date_jour(Instant instant) { return formater_tm("%d/%m/%Y", local_de(instant)); }

}  // namespace sorvane::moteur
