/*
 * Runs the real engine through AnalyseThread, then compares the Rapport carried by the reussi
 * signal with the JSON document the engine left on disk. The text path in the report leads to that
 * document, and the snapshot and the history entry are checked against the same document. The
 * engine folder has to be set before the worker starts, and the spies have to be attached before
 * it too, or early signals would go uncounted.
 */
#include "bridge/i18n.h"
#include "bridge/moteur.h"
#include "bridge/travaux.h"
#include "support/environnement.h"

#include <QSignalSpy>

namespace sorvane {
namespace {

class MoteurReel : public EnvironnementIsole {};

// The engine of the build, started by the worker as the application does, on
// the machine that runs the tests (about ten seconds of sampling).
TEST_F(MoteurReel, LeRapportEstCeluiQueLeMoteurAEcrit) {
  definir_dossier_application(SORVANE_DOSSIER_MOTEUR);
  ASSERT_TRUE(QFileInfo(chemin_moteur()).isExecutable()) << chemin_moteur().toStdString();

  auto* travail = new AnalyseThread;
  QSignalSpy reussi(travail, &AnalyseThread::reussi);
  QSignalSpy echoue(travail, &AnalyseThread::echoue);
  QSignalSpy progres(travail, &AnalyseThread::progres);
  garder_en_vie(travail);
  travail->start();
  // Only reussi ends the wait, so a run that emits echoue still takes the full 120 seconds before
  // it fails here. The first argument of echoue then becomes the failure text.
  ASSERT_TRUE(reussi.wait(120'000)) << (echoue.isEmpty() ? std::string("pas de réponse")
                                                         : echoue.at(0).at(0).toString().toStdString());

  // A fatal check, because the loop below reads entries 0 to 12 by index. Steps are numbered from
  // 1: entry 0 carries 1 of 13, entry 12 carries 13 of 13.
  ASSERT_EQ(progres.count(), 13);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(progres.at(i).at(0).toInt(), i + 1);
    EXPECT_EQ(progres.at(i).at(1).toInt(), 13);
  }
  EXPECT_EQ(progres.at(0).at(2).toString(), "Identification de la machine");

  const Rapport rapport = qvariant_cast<Rapport>(reussi.at(0).at(0));
  ASSERT_TRUE(rapport.chemin_txt);
  EXPECT_TRUE(QFileInfo(*rapport.chemin_txt).isFile());
  QString document_chemin = *rapport.chemin_txt;
  // Swaps the last four characters, so the path must end in a dot and three letters: a.txt becomes
  // a.json.
  document_chemin.replace(document_chemin.size() - 4, 4, ".json");
  const Json document = lire_json(document_chemin);

  // Both lists must have the same length before the loop indexes them in parallel; this also fixes
  // that the model keeps the engine's order.
  ASSERT_EQ(rapport.constats.size(), document["Constats"].size());
  for (std::size_t i = 0; i < rapport.constats.size(); ++i) {
    const Json& brut = document["Constats"][i];
    EXPECT_EQ(rapport.constats[i].gravite, brut["Gravite"].get<int>());
    EXPECT_EQ(rapport.constats[i].regle.toStdString(), brut["Regle"].get<std::string>());
    EXPECT_EQ(rapport.constats[i].titre.toStdString(), brut["Titre"].get<std::string>());
    EXPECT_EQ(rapport.constats[i].reparation.toStdString(), brut["Reparation"].get<std::string>());
  }
  ASSERT_EQ(rapport.controles.size(), document["Controles"].size());
  EXPECT_GE(rapport.controles.size(), 12u);
  for (std::size_t i = 0; i < rapport.controles.size(); ++i) {
    const Json& brut = document["Controles"][i];
    EXPECT_EQ(rapport.controles[i].cle.toStdString(), brut["Cle"].get<std::string>());
    EXPECT_EQ(rapport.controles[i].etat.toStdString(), brut["Etat"].get<std::string>());
    EXPECT_EQ(rapport.controles[i].mesure.toStdString(), brut["Mesure"].get<std::string>());
  }
  EXPECT_EQ(rapport.machine, document["Machine"]);
  EXPECT_EQ(rapport.problemes().size(), document["Score"]["Problemes"].get<std::size_t>());
  EXPECT_EQ(rapport.vigilances().size(), document["Score"]["Vigilances"].get<std::size_t>());

  // The snapshot is the document byte for byte, as the engine wrote it.
  EXPECT_EQ(lire(rapports() + "/dernier.json"), lire(document_chemin));
  const Json historique = lire_json(rapports() + "/historique.json");
  ASSERT_EQ(historique.size(), 1u);
  EXPECT_EQ(historique[0]["date"], document["Machine"]["DateAnalyse"]["DateTime"]);
  EXPECT_EQ(historique[0]["problemes"].get<int>(), document["Score"]["Problemes"].get<int>());
  EXPECT_EQ(historique[0]["vigilances"].get<int>(), document["Score"]["Vigilances"].get<int>());
}

}  // namespace
}  // namespace sorvane
