// The check of Debian's packages with dpkg --verify: split by package over several
// processes, within a time limit, resumed by the next analysis where this one
// stopped, and without hashing again, for a day, a package whose files have not
// changed since it was found sound. Past the day such a package keeps its last
// result and is hashed again a few at a time, oldest first, within a short slice
// of each analysis: the first analysis of a day costs no more than the others.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::moteur {

// One installed package as dpkg names it on its command line and in its info
// folder: "name", or "name:arch" when several architectures of it may be installed.
struct PaquetInstalle {
  std::string nom;
  std::string version;
  long long taille_ko = 0;  // Installed-Size, what hashing it costs
  // Its files and folders as dpkg-query lists them, inside the text that query
  // printed.
  std::vector<std::string_view> fichiers;
};

// What an analysis remembers of a package it verified.
struct PaquetVerifie {
  long long quand = 0;  // when its check began, seconds since the epoch
  std::string version;
  std::vector<std::string> alteres;     // its files that differ or are missing
  std::vector<std::string> illisibles;  // its files the account could not read
};
using RegistrePaquets = std::map<std::string, PaquetVerifie, std::less<>>;

struct VerificationDpkg {
  std::vector<std::string> commande;  // dpkg and its options, before the packages' names
  // dpkg-query and its options (the root), before the listing's own: the database is
  // dpkg's, read through dpkg's own tool.
  std::vector<std::string> requete;
  std::string racine;                 // the root folder checked, empty for "/"
  std::string registre;               // the record's folder, empty for none
  long long maintenant = 0;           // seconds since the epoch
  std::size_t simultanes = 1;         // processes at once
  double delai = 15;                  // seconds for the whole check
  // Seconds of that limit, at most, for hashing again the packages checked more
  // than a day ago and unchanged since, once the others are done.
  double tranche_anciens = 3;
};

struct BilanDpkg {
  bool lance = false;  // the packages could be listed and the check could start
  int nb_paquets = 0;
  // Hashed now or found unchanged since their last check; one older than a day
  // counts with its last result until its turn to be hashed again comes.
  int nb_verifies = 0;
  int alteres = 0;      // each file once, whichever packages share it
  int illisibles = 0;
};

BilanDpkg verifier_avec_dpkg(const VerificationDpkg& v);

// How many dpkg processes at once: one per core, but few on a spinning disk,
// which hashing files in parallel sends seeking to and fro.
std::size_t processus_de_verification(int coeurs, std::optional<bool> disque_rotatif);

// The record's folder: $XDG_CACHE_HOME/sorvane, or ~/.cache/sorvane.
std::string dossier_registre_paquets();

namespace detail {

// What dpkg-query prints with FORMAT_PAQUETS: the packages whose files are on the
// disk, in its order, each with its files.
inline constexpr std::string_view FORMAT_PAQUETS =
    "${binary:Package}\t${Version}\t${Installed-Size}\t${db:Status-Abbrev}\n${db-fsys:Files}";
std::vector<PaquetInstalle> _paquets_installes(std::string_view liste);

// One line of `--verify-format=rpm` output ("??5??????   /usr/bin/x", "missing   c
// /etc/x", "missing     /x (Permission denied)"), configuration files left out.
struct LigneVerification {
  enum class Genre { altere, manquant, illisible, manquant_illisible };
  Genre genre;
  std::string chemin;
};
std::optional<LigneVerification> _ligne_verification(std::string_view ligne);

// The order of the work: the packages never verified or verified longest ago first,
// the others left as they were recorded when they were verified within the day, at
// their current version, and `inchange` says none of their files changed since.
// Given `anciens`, the packages verified more than a day ago at their current
// version and unchanged since go there instead, oldest check first: they keep
// their last result until hashed again.
std::vector<std::size_t> _a_verifier(
    const std::vector<PaquetInstalle>& paquets, const RegistrePaquets& registre,
    long long maintenant, const std::function<bool(const PaquetInstalle&, long long)>& inchange,
    std::vector<std::size_t>* anciens = nullptr);

// Consecutive runs of packages of about equal size, several per process so that a
// large package does not hold the others up and a cut check keeps most of its work.
std::vector<std::vector<std::size_t>> _lots(const std::vector<PaquetInstalle>& paquets,
                                            const std::vector<std::size_t>& ordre,
                                            std::size_t simultanes);

std::string _ecrire_registre(const RegistrePaquets& registre, std::string_view racine);
RegistrePaquets _lire_registre(std::string_view texte, std::string_view racine);

}  // namespace detail

}  // namespace sorvane::moteur
