#include "programme.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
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
void ecrire_fichier(const std::string& chemin, const std::string& contenu) {
  std::ofstream fichier(chemin, std::ios::binary | std::ios::trunc);
  if (fichier) fichier.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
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
