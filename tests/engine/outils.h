// Shared helpers of the engine's unit tests: throw-away folders, fixture files, fake
// commands and environment variables that are put back as they were.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/commande.h"
#include "engine/textes.h"

namespace essais {

namespace fs = std::filesystem;

class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (fs::temp_directory_path() / "sorvane-essai-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) throw std::runtime_error("mkdtemp");
    chemin_ = modele;
  }
  ~DossierTemporaire() {
    std::error_code erreur;
    fs::remove_all(chemin_, erreur);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const fs::path& chemin() const { return chemin_; }
  std::string texte() const { return chemin_.string(); }

  // Writes a file below this folder, creating the folders on the way.
  fs::path ecrire(const std::string& relatif, std::string_view contenu) const {
    const fs::path cible = chemin_ / relatif;
    fs::create_directories(cible.parent_path());
    std::ofstream flux(cible, std::ios::binary | std::ios::trunc);
    flux.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
    return cible;
  }

  fs::path dossier(const std::string& relatif) const {
    const fs::path cible = chemin_ / relatif;
    fs::create_directories(cible);
    return cible;
  }

  // A fake command: a shell script. The PATH of the tests holds only fake folders,
  // so scripts call other programs by their full path.
  fs::path script(const std::string& relatif, std::string_view corps) const {
    const fs::path cible = ecrire(relatif, "#!/bin/sh\n" + std::string(corps) + "\n");
    fs::permissions(cible, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    return cible;
  }

 private:
  fs::path chemin_;
};

// Sets (or removes, with nothing) an environment variable for the life of the object.
class Variable {
 public:
  Variable(const char* nom, const std::optional<std::string>& valeur) : nom_(nom) {
    if (const char* avant = std::getenv(nom)) avant_ = avant;
    if (valeur)
      ::setenv(nom, valeur->c_str(), 1);
    else
      ::unsetenv(nom);
  }
  ~Variable() {
    if (avant_)
      ::setenv(nom_.c_str(), avant_->c_str(), 1);
    else
      ::unsetenv(nom_.c_str());
  }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  std::string nom_;
  std::optional<std::string> avant_;
};

// The run's process-wide settings, the language and the commands' time budget, back
// to French and a full budget around every test.
class EtatDeRun : public ::testing::Test {
 protected:
  void SetUp() override { remettre(); }
  void TearDown() override { remettre(); }
  static void remettre() {
    sorvane::moteur::fixer_langue_du_run(sorvane::moteur::Langue::fr);
    sorvane::moteur::fixer_budget_commandes(sorvane::moteur::BUDGET_COMMANDES);
  }
};

template <typename Cas>
class EtatDeRunParam : public EtatDeRun, public ::testing::WithParamInterface<Cas> {};

}  // namespace essais
