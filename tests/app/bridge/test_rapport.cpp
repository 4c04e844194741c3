#include "bridge/i18n.h"
#include "bridge/rapport.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <stdexcept>

namespace sorvane {
namespace {

Json constat(int gravite, const char* regle = "R1-processus-bloque", const char* technique = "") {
  return Json{{"Gravite", gravite}, {"Regle", regle}, {"Titre", regle}, {"Technique", technique}};
}

TEST(Constat, DefautsPourLesClesAbsentesNullesOuDeMauvaisType) {
  const Constat vide = Constat::depuis_json(Json::object());
  EXPECT_EQ(vide.gravite, 1);
  EXPECT_EQ(vide.regle, "");
  EXPECT_EQ(vide.reparation, "NON DEFINIE");
  EXPECT_TRUE(vide.confirmation);

  const Constat nuls = Constat::depuis_json(Json::parse(R"({"Gravite": null, "Regle": null, "Titre": 12,
      "Ou": null, "Reparation": null, "Cible": null, "Confirmation": null, "Technique": ["x"]})"));
  EXPECT_EQ(nuls.gravite, 1);
  EXPECT_EQ(nuls.regle, "");
  EXPECT_EQ(nuls.titre, "");
  EXPECT_EQ(nuls.reparation, "NON DEFINIE");
  EXPECT_EQ(nuls.technique, "");
  EXPECT_TRUE(nuls.confirmation);

  EXPECT_EQ(Constat::depuis_json(Json{{"Reparation", ""}}).reparation, "NON DEFINIE");

  const Constat plein = Constat::depuis_json(Json::parse(R"({"Gravite": 3, "Regle": "R3-uptime-eleve",
      "Titre": "Redémarrez", "Explication": "e", "Action": "a", "Ou": "o", "Reparation": "AUTO",
      "Cible": "systemctl reboot", "Confirmation": false, "Technique": "t"})"));
  EXPECT_EQ(plein.gravite, 3);
  EXPECT_EQ(plein.titre, QString::fromUtf8("Redémarrez"));
  EXPECT_EQ(plein.reparation, "AUTO");
  EXPECT_EQ(plein.cible, "systemctl reboot");
  EXPECT_FALSE(plein.confirmation);
}

TEST(Constat, GraviteEnNombreEnFractionOuEnTexte) {
  const std::pair<const char*, int> lisibles[] = {
      {"3", 3}, {"2.9", 2}, {"-1.5", -1}, {"\"3\"", 3}, {"\" 2 \"", 2}, {"1.0", 1},
  };
  for (const auto& [brut, attendu] : lisibles)
    EXPECT_EQ(Constat::depuis_json(Json{{"Gravite", Json::parse(brut)}}).gravite, attendu) << brut;

  for (const char* brut : {"\"2.5\"", "\"trois\"", "true", "[3]", "{}", "1e300", "\"\"", "\"99999999999\""})
    EXPECT_THROW(Constat::depuis_json(Json{{"Gravite", Json::parse(brut)}}), std::runtime_error) << brut;
}

TEST(Controle, EtatNonEvalueParDefaut) {
  const Controle c = Controle::depuis_json(Json::parse(R"({"Cle": "batterie", "Point": null})"));
  EXPECT_EQ(c.cle, "batterie");
  EXPECT_EQ(c.point, "");
  EXPECT_EQ(c.etat, "NON EVALUE");
  EXPECT_EQ(Controle::depuis_json(Json{{"Etat", nullptr}}).etat, "NON EVALUE");
  EXPECT_EQ(Controle::depuis_json(Json{{"Etat", "OK"}}).etat, "OK");
}

TEST(Constat, ProcessusDeLaLigneTechnique) {
  struct Cas {
    const char* technique;
    std::optional<QString> nom;
    std::optional<qint64> pid;
  };
  const Cas cas[] = {
      {"firefox (PID 4242) : 97.5% d'un coeur", "firefox", 4242},
      {"(PID 12) : 40.0% d'un coeur", std::nullopt, 12},
      {"Web Content (PID abc) : x", "Web Content", std::nullopt},
      {"  gnome shell   (PID\t77) : x", "gnome shell", 77},
      {"sans numero", std::nullopt, std::nullopt},
      {"x (PID 99999999999999999999) : x", "x", std::nullopt},
  };
  for (const Cas& c : cas) {
    Constat constat;
    constat.technique = QString::fromUtf8(c.technique);
    EXPECT_EQ(constat.nom_processus(), c.nom) << c.technique;
    EXPECT_EQ(constat.pid_processus(), c.pid) << c.technique;
  }
}

// A program may call itself "sh (PID 5927)": the number to close is the
// engine's, the last of the line, and the report's own measures must agree.
TEST(Rapport, LeNumeroEstCeluiQueLeMoteurAMesure) {
  const auto lire = [](const char* mesures, const char* technique) {
    Json document = Json::parse(std::string(R"j({"Machine": {"DateAnalyse": {"DateTime": "Sunday 14 December 2025 09:31:07"}},
                                                "Mesures": )j") + mesures + "}");
    document["Constats"] = Json::array({Json{{"Gravite", 2}, {"Regle", "R1-gros-consommateur"}, {"Technique", technique}}});
    return Rapport::depuis_json(document).constats.at(0);
  };
  struct Cas {
    const char* mesures;
    const char* technique;
    std::optional<QString> nom;
    std::optional<qint64> pid;
  };
  const Cas cas[] = {
      // Written by an older engine, and by this one.
      {R"j([{"Nom": "sh (PID 5927)", "PID": 1234}])j", "sh (PID 5927) (PID 1234) : 99.0% d'un coeur", "sh (PID 5927)", 1234},
      {R"j([{"Nom": "sh (PID 5927)", "PID": 1234}])j", "sh (pid 5927) (PID 1234) : 99.0% d'un coeur", "sh (pid 5927)", 1234},
      {R"j([{"Nom": "sleep", "PID": 5927}, {"Nom": "sh (PID 5927)", "PID": 1234}])j",
       "sh (pid 5927) (PID 1234) : 99.0% d'un coeur", "sh (pid 5927)", 1234},
      // Measured below the 25 most active: nothing to compare with.
      {R"j([{"Nom": "java", "PID": 8}])j", "firefox (PID 4242) : 50.0% d'un coeur", "firefox", 4242},
      {R"j([])j", "firefox (PID 4242) : 50.0% d'un coeur", "firefox", 4242},
      // The number measured under another name, or the name measured most
      // active under another number: the line was not the engine's.
      {R"j([{"Nom": "sleep", "PID": 4242}])j", "firefox (PID 4242) : 50.0% d'un coeur", "firefox", std::nullopt},
      {R"j([{"Nom": "firefox", "PID": 7}, {"Nom": "firefox", "PID": 4242}])j", "firefox (PID 4242) : 50.0% d'un coeur",
       "firefox", std::nullopt},
      {R"j([{"Nom": "firefox", "PID": 4242}, {"Nom": "firefox", "PID": 7}])j", "firefox (PID 4242) : 50.0% d'un coeur",
       "firefox", 4242},
  };
  for (const Cas& c : cas) {
    const Constat constat = lire(c.mesures, c.technique);
    EXPECT_EQ(constat.nom_processus(), c.nom) << c.technique << " " << c.mesures;
    EXPECT_EQ(constat.pid_processus(), c.pid) << c.technique << " " << c.mesures;
    EXPECT_EQ(constat.date_analyse, QDateTime(QDate(2025, 12, 14), QTime(9, 31, 7)).toSecsSinceEpoch());
  }
}

// An application's finding names its main process; its workers often bear the
// same name and are busier: the applications' list decides, not the processes'.
TEST(Rapport, LApplicationEstCelleDuMoteur) {
  struct Cas {
    const char* applications;  // nullptr: a document without the list
    std::optional<qint64> pid;
    const char* icone;
    int processus;
    std::optional<int> onglets = std::nullopt;
    std::vector<qint64> pids = {};
  };
  const char* mesures = R"j([{"Nom": "sorvane-appli", "PID": 901}, {"Nom": "sorvane-appli", "PID": 902}])j";
  const Cas cas[] = {
      {R"j([{"Nom": "sorvane-appli", "PID": 900, "Processus": "sorvane-appli", "NbProcessus": 12, "Icone": "x",
             "Onglets": 9}])j",
       900, "x", 12, 9},
      {R"j([{"Nom": "sorvane-appli", "PID": 900, "Processus": "sorvane-appli", "NbProcessus": 12, "Icone": "x",
             "Onglets": -3}])j",
       900, "x", 12},
      // Its processes by number; what no process can be is left out.
      {R"j([{"Nom": "sorvane-appli", "PID": 900, "Processus": "sorvane-appli", "NbProcessus": 3,
             "Pids": [900, 0, -4, 4194305, 18446744073709551615, "901", 901.5, null, 902]}])j",
       900, "", 3, std::nullopt, {900, 902}},
      {R"j([{"Nom": "sorvane-appli", "PID": 900, "Processus": "sorvane-appli", "NbProcessus": 3, "Pids": 900}])j",
       900, "", 3},
      // The number listed under another process, or not listed at all.
      {R"j([{"Nom": "Firefox ESR", "PID": 900, "Processus": "firefox-esr", "NbProcessus": 14}])j", std::nullopt, "", 14},
      {R"j([{"Nom": "sorvane-appli", "PID": 7, "Processus": "sorvane-appli"}])j", std::nullopt, "", 0},
      {nullptr, std::nullopt, "", 0},
  };
  for (const Cas& c : cas) {
    Json document = Json::parse(std::string(R"j({"Mesures": )j") + mesures + "}");
    if (c.applications) document["Applications"] = Json::parse(c.applications);
    document["Constats"] = Json::array({Json{{"Gravite", 2}, {"Regle", "R14-application-gourmande"},
                                             {"Technique", "sorvane-appli (PID 900) : 178.0% d'un coeur, 0.11 Go, 12 processus"}}});
    const Rapport r = Rapport::depuis_json(document);
    const Constat& constat = r.constats.at(0);
    EXPECT_EQ(constat.pid_processus(), c.pid) << (c.applications ? c.applications : "sans liste");
    EXPECT_EQ(constat.icone_application, QString::fromUtf8(c.icone));
    EXPECT_EQ(constat.processus_application, c.processus);
    EXPECT_EQ(constat.onglets_application, c.onglets);
    EXPECT_EQ(constat.pids_application, c.pids);
    EXPECT_EQ(r.applications.size(), c.applications ? 1u : 0u);
  }
}

TEST(Rapport, DateDeLAnalyse) {
  EXPECT_EQ(lire_date_analyse("Tuesday 15 December 2026 10:00:00"),
            QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)).toSecsSinceEpoch());
  EXPECT_EQ(lire_date_analyse("Monday 05 January 2026 23:59:59"),
            QDateTime(QDate(2026, 1, 5), QTime(23, 59, 59)).toSecsSinceEpoch());
  for (const char* autre : {"", "hier", "Sunday 14 Décembre 2025 09:31:07", "2025-12-14T09:31:07"})
    EXPECT_FALSE(lire_date_analyse(autre)) << autre;
  EXPECT_FALSE(Rapport::depuis_json(Json::parse(R"({"Constats": [{"Technique": "x (PID 3) : 1%"}]})"))
                   .constats[0]
                   .date_analyse);
}

TEST(Rapport, DateDeLAnalyseDansLaLangueDeLInterface) {
  struct Cas {
    const char* langue;
    const char* stockee;
    const char* lue;
  };
  const Cas cas[] = {
      {"fr", "Sunday 03 January 2027 18:03:44", "dimanche 3 janvier 2027 à 18:03"},
      {"en", "Sunday 03 January 2027 18:03:44", "Sunday, January 3, 2027 at 18:03"},
      {"fr", "Wednesday 01 December 2027 08:05:00", "mercredi 1 décembre 2027 à 08:05"},
      // Not the engine's form: shown as it stands, never as an empty row.
      {"fr", "hier", "hier"},
      {"en", "", ""},
  };
  for (const Cas& c : cas) {
    definir_langue(c.langue);
    EXPECT_EQ(date_analyse_lisible(QString::fromUtf8(c.stockee)), QString::fromUtf8(c.lue)) << c.langue << " " << c.stockee;
  }
  definir_langue("en");
  EXPECT_EQ(date_analyse_lisible(Json::parse(R"({"DateAnalyse": {"DateTime": "Monday 05 January 2026 23:59:59"}})")),
            "Monday, January 5, 2026 at 23:59");
  for (const char* sans : {R"({})", R"({"DateAnalyse": null})", R"({"DateAnalyse": {"DateTime": null}})", "[]"})
    EXPECT_EQ(date_analyse_lisible(Json::parse(sans)), "") << sans;
  definir_langue("fr");
}

TEST(Constat, NavigateurDeLaLigneR10) {
  const std::pair<const char*, std::optional<QString>> cas[] = {
      {"chromium : 3.1 Go sur 7.6 Go", "chromium"},
      {"chrome : 3.1 Go", "chrome"},
      {"msedge : chrome inside", "msedge"},
      {"firefox : 2.0 Go", "firefox"},
      {"opera : 1.0 Go", "opera"},
      {"safari : 1.0 Go", std::nullopt},
  };
  for (const auto& [technique, attendu] : cas) {
    Constat c;
    c.technique = technique;
    EXPECT_EQ(c.navigateur(), attendu) << technique;
  }
}

TEST(Rapport, LitLeDocumentEtToleresLesManques) {
  const Json document = Json::parse(R"({
    "Machine": {"NomPC": "atelier", "RamTotaleGo": 16.0},
    "Mesures": [{"Nom": "firefox", "PID": 1}, 3, null],
    "Systeme": null,
    "Constats": [{"Gravite": 2, "Regle": "R2-swap-actif"}],
    "Controles": [{"Cle": "memoire", "Etat": "ALERTE"}],
    "Traitement": {"Auto": 0, "ReglesADefinir": ["R12-nouveau", null, 4]}
  })");
  const Rapport r = Rapport::depuis_json(document);
  ASSERT_EQ(r.constats.size(), 1u);
  EXPECT_EQ(r.constats[0].regle, "R2-swap-actif");
  ASSERT_EQ(r.controles.size(), 1u);
  EXPECT_EQ(r.controles[0].etat, "ALERTE");
  EXPECT_EQ(r.machine.dump(), R"({"NomPC":"atelier","RamTotaleGo":16.0})");
  EXPECT_TRUE(r.systeme.is_object() && r.systeme.empty());
  ASSERT_EQ(r.mesures.size(), 1u);
  EXPECT_EQ(r.regles_a_definir, QStringList{"R12-nouveau"});
  EXPECT_FALSE(r.chemin_txt);

  const Rapport vide = Rapport::depuis_json(Json::parse(R"({"Constats": null, "Controles": {}, "Machine": []})"));
  EXPECT_TRUE(vide.constats.empty());
  EXPECT_TRUE(vide.controles.empty());
  EXPECT_TRUE(vide.machine.is_object());
}

TEST(Rapport, UnElementQuiNestPasUnObjetFaitEchouerLaLecture) {
  for (const char* brut : {R"({"Constats": [1]})", R"({"Controles": ["OK"]})", R"([])", R"("rapport")",
                           R"({"Constats": [{"Gravite": "grave"}]})"})
    EXPECT_THROW(Rapport::depuis_json(Json::parse(brut)), std::runtime_error) << brut;
}

TEST(Rapport, TriesEstStableDuPlusGraveAuMoinsGrave) {
  Rapport r;
  for (const auto& [g, regle] : std::initializer_list<std::pair<int, const char*>>{
           {1, "info"}, {3, "premier"}, {2, "vigilance"}, {3, "second"}})
    r.constats.push_back(Constat::depuis_json(constat(g, regle)));
  QStringList ordre;
  for (const Constat& c : r.tries()) ordre << c.regle;
  EXPECT_EQ(ordre, (QStringList{"premier", "second", "vigilance", "info"}));
  EXPECT_EQ(r.problemes().size(), 2u);
  EXPECT_EQ(r.vigilances().size(), 1u);
  EXPECT_EQ(r.infos().size(), 1u);
  EXPECT_FALSE(r.tout_va_bien());
}

TEST(Rapport, ResumeDansLaLangueDeLInterface) {
  const auto rapport = [](std::initializer_list<int> gravites) {
    Rapport r;
    for (int g : gravites) r.constats.push_back(Constat::depuis_json(constat(g)));
    return r;
  };
  struct Cas {
    Rapport r;
    const char* fr;
    const char* en;
  };
  const Cas cas[] = {
      {rapport({1, 1}), "Tout va bien", "Everything is fine"},
      {rapport({}), "Tout va bien", "Everything is fine"},
      {rapport({3, 2, 2, 2}), "1 problème et 3 points à surveiller", "1 problem and 3 things to watch"},
      {rapport({3, 3, 1}), "2 problèmes", "2 problems"},
      {rapport({2}), "1 point à surveiller", "1 thing to watch"},
  };
  for (const Cas& c : cas) {
    definir_langue("fr");
    EXPECT_EQ(c.r.resume(), QString::fromUtf8(c.fr));
    definir_langue("en");
    EXPECT_EQ(c.r.resume(), QString::fromUtf8(c.en));
  }
  definir_langue("fr");
}

std::vector<Controle> lignes_aux_etats(std::initializer_list<const char*> etats) {
  std::vector<Controle> lignes;
  for (const char* etat : etats) lignes.push_back(Controle::depuis_json(Json{{"Cle", "memoire"}, {"Etat", etat}}));
  return lignes;
}

// Only a line in alert is a point to watch; one that was not evaluated, one
// that does not apply and one for information are each counted apart, so that
// the figures always add up to the total.
TEST(Rapport, LigneDeCompteDuBilan) {
  struct Cas {
    std::vector<Controle> lignes;
    const char* fr;
    const char* en;
  };
  const Cas cas[] = {
      // A stock desktop run by an ordinary account: nothing found, four lines not
      // evaluated, no battery, the load for information.
      {lignes_aux_etats({"OK", "OK", "OK", "OK", "OK", "NON EVALUE", "NON EVALUE", "NON EVALUE", "NON EVALUE",
                         "SANS OBJET", "SANS OBJET", "INFO"}),
       "**12** points examinés — **5** conformes, **1** pour information, **4** non vérifiés, **2** sans objet",
       "**12** examined — **5** OK, **1** for information, **4** not checked, **2** not applicable"},
      {lignes_aux_etats({"OK", "ALERTE", "NON EVALUE", "INFO"}),
       "**4** points examinés — **1** conformes, **1** à surveiller, **1** pour information, **1** non vérifiés",
       "**4** examined — **1** OK, **1** to watch, **1** for information, **1** not checked"},
      {lignes_aux_etats({"OK", "ALERTE", "ALERTE"}), "**3** points vérifiés — **1** conformes, **2** à surveiller",
       "**3** verified — **1** OK, **2** to watch"},
      {lignes_aux_etats({"OK", "OK", "INFO"}), "**3** points examinés — **2** conformes, **1** pour information",
       "**3** examined — **2** OK, **1** for information"},
      {lignes_aux_etats({"OK", "OK"}), "**2** points vérifiés — **2** conformes", "**2** points verified — **2** are OK"},
      {lignes_aux_etats({"SANS OBJET"}), "**1** points examinés — **0** conformes, **1** sans objet",
       "**1** examined — **0** OK, **1** not applicable"},
      // A state the model does not know reads as not evaluated.
      {lignes_aux_etats({"OK", "PEUT-ETRE"}), "**2** points examinés — **1** conformes, **1** non vérifiés",
       "**2** examined — **1** OK, **1** not checked"},
  };
  for (const Cas& c : cas) {
    definir_langue("fr");
    EXPECT_EQ(ligne_compte_bilan(c.lignes), QString::fromUtf8(c.fr));
    definir_langue("en");
    EXPECT_EQ(ligne_compte_bilan(c.lignes), QString::fromUtf8(c.en));
  }
  definir_langue("fr");
}

// A line in alert without a finding (memory saving switched off in a browser
// below the threshold) is a point to watch for the verdict and the summary too.
TEST(Rapport, UneLigneEnAlerteNEstPasToutVaBien) {
  Rapport r;
  r.constats.push_back(Constat::depuis_json(constat(1)));
  r.controles = lignes_aux_etats({"OK", "NON EVALUE", "SANS OBJET", "INFO"});
  EXPECT_TRUE(r.tout_va_bien());
  EXPECT_TRUE(r.points_en_alerte().empty());
  r.controles = lignes_aux_etats({"OK", "ALERTE", "NON EVALUE", "ALERTE"});
  EXPECT_FALSE(r.tout_va_bien());
  EXPECT_EQ(r.points_en_alerte().size(), 2u);
  EXPECT_EQ(r.resume(), QString::fromUtf8("2 points à surveiller"));
  // With findings, the findings give the figures.
  r.constats.push_back(Constat::depuis_json(constat(3)));
  EXPECT_EQ(r.resume(), QString::fromUtf8("1 problème"));
}

}  // namespace
}  // namespace sorvane
