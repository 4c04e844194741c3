#include "programme.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "assemblage.h"
#include "ligne_commande.h"
#include "rapport_texte.h"
#include "sondes.h"
#include "textes.h"

namespace sorvane::moteur {

namespace {

std::string joindre(const std::string& dossier, const std::string& nom) {
  if (dossier.empty()) return nom;
  return dossier.back() == '/' ? dossier + nom : dossier + "/" + nom;
}

// A failed write is ignored: the application then finds no new report and says so.
// Written beside, under a name of its own made new, then renamed into place:
// a link left at the report's name (a folder the user shares, a name anyone
// can guess) is replaced, never written through.
void ecrire_fichier(const std::string& chemin, const std::string& contenu) {
  const std::string temporaire = chemin + ".ecriture-" + std::to_string(::getpid());
  ::unlink(temporaire.c_str());
  const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return;
  std::size_t ecrits = 0;
  while (ecrits < contenu.size()) {
    const ssize_t n = ::write(fd, contenu.data() + ecrits, contenu.size() - ecrits);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ecrits += static_cast<std::size_t>(n);
  }
  const bool ferme = ::close(fd) == 0;
  if (!ferme || ecrits != contenu.size() || std::rename(temporaire.c_str(), chemin.c_str()) != 0)
    ::unlink(temporaire.c_str());
}

}  // namespace

int executer_moteur(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const LectureOptions lecture = lire_options(arguments);
  if (lecture.issue == LectureOptions::Issue::aide) {
    std::fputs(texte_aide().c_str(), stdout);
    return 0;
  }
  if (lecture.issue == LectureOptions::Issue::erreur) {
    std::fputs(texte_usage().c_str(), stderr);
    std::fprintf(stderr, "sorvane_linux: erreur : %s\n", lecture.message.c_str());
    return 2;
  }
  const Options& options = lecture.options;
  fixer_langue_du_run(options.langue);

  try {
    const std::string dossier = options.dossier_sortie.value_or(dossier_bureau());
    std::error_code erreur;
    std::filesystem::create_directories(dossier, erreur);
    if (erreur || !est_dossier(dossier)) {
      std::fprintf(stderr, "sorvane_linux: impossible de creer le dossier %s : %s\n",
                   dossier.c_str(), erreur ? erreur.message().c_str() : "ce n'est pas un dossier");
      return 1;
    }

    const Document rapport = construire_rapport(options.duree_echantillon);

    const auto maintenant = std::chrono::system_clock::now();
    const std::string base =
        "Diagnostic-" + nom_hote_pour_fichier(nom_hote()) + "-" + horodatage_fichier(maintenant);
    const std::string chemin_texte = joindre(dossier, base + ".txt");
    ecrire_fichier(chemin_texte, texte_rapport(rapport, maintenant, options.langue));
    ecrire_fichier(joindre(dossier, base + ".json"),
                   rapport.dump(2, ' ', false, Document::error_handler_t::replace));

    std::printf("Rapport enregistre : %s\n", chemin_texte.c_str());
    std::fflush(stdout);
    if (!options.sans_pause && ::isatty(STDIN_FILENO)) {
      std::fputs("Appuyez sur Entree pour fermer...", stdout);
      std::fflush(stdout);
      std::string ligne;
      std::getline(std::cin, ligne);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "sorvane_linux: erreur inattendue : %s\n", e.what());
    return 1;
  }
}

}  // namespace sorvane::moteur
