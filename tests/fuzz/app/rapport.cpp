// The report document and the history as the application reads them from its
// folders: a fresh document of the engine (Diagnostic-*.json), the snapshot of
// the last result (dernier.json) with what its findings name (program, PID,
// browser), and the history (historique.json) a new result is appended to. The
// first byte picks the file; for the history, the texts are the history, then
// the new document.

#include <QDir>

#include <exception>
#include <string>

#include "app/environnement_fuzz.h"
#include "bridge/rapport.h"
#include "bridge/stockage.h"

using namespace sorvane;

namespace {

void parcourir(const Rapport& rapport) {
  rapport.resume();
  for (const Constat& constat : rapport.tries()) {
    constat.nom_processus();
    constat.pid_processus();
    constat.navigateur();
  }
}

std::filesystem::path dans_rapports(const char* nom) {
  return std::filesystem::path(dossier_rapports().toStdString()) / nom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  fuzz::preparer_application();
  const auto choix = fuzz::choisir(donnees, taille, 3);
  if (!choix) return 0;
  try {
    switch (choix->mode) {
      case 0:
        fuzz::poser(dans_rapports("Diagnostic-fuzz.json"), choix->reste);
        parcourir(Rapport::depuis_json(lire_dernier_rapport(0).document));
        break;
      case 1:
        fuzz::poser(dans_rapports("dernier.json"), choix->reste);
        if (const auto rapport = charger_dernier_rapport()) parcourir(*rapport);
        break;
      case 2: {
        const auto textes = fuzz::morceaux(choix->reste, 2);
        fuzz::poser(dans_rapports("historique.json"), textes[0]);
        const std::string document(textes.size() > 1 ? textes[1] : "{}");
        mettre_a_jour_historique(Json::parse(document, nullptr, false, true));
        break;
      }
    }
  } catch (const std::exception&) {
    // A document the application refuses, told to the user as such.
  }
  return 0;
}
